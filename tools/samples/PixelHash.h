// A counter-based hash for drawing pictures: the same value for the same pixel whatever order the
// pixels are drawn in, and the same in every build (integer arithmetic only).
#pragma once

#include <cstdint>

inline std::uint32_t PixelHash(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
