// The host interface's picture-information record, byte-packed. Its last field is the handle of the
// picture's text information, as wide as a pointer: on 32-bit builds the record is 26 bytes with
// the handle at offset 22; on 64-bit builds two padding bytes follow the colour depth, so the
// handle sits at offset 24 and the record is 32 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

#pragma pack(push, 1)
struct PictureInfo {
    std::int32_t left;  // where the picture is placed; always 0 here
    std::int32_t top;
    std::int32_t width;   // biWidth as stored
    std::int32_t height;  // biHeight as stored: negative for a top-down picture
    std::uint16_t xDensity;
    std::uint16_t yDensity;
    std::int16_t colorDepth;  // bits per pixel
#if UINTPTR_MAX > 0xFFFFFFFFu
    std::uint8_t padding[2];
#endif
    // This plug-in has no text and always writes none, since hosts free any handle that is not.
    HLOCAL textInfo;
};
#pragma pack(pop)

#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(PictureInfo) == 32 && offsetof(PictureInfo, textInfo) == 24,
              "the 64-bit record: 32 bytes, the handle at offset 24");
#else
static_assert(sizeof(PictureInfo) == 26 && offsetof(PictureInfo, textInfo) == 22,
              "the 32-bit record: 26 bytes, the handle at offset 22");
#endif

// The record of a picture placed at 0, 0 without densities or text; padding zero.
inline PictureInfo DescribePicture(std::int32_t width, std::int32_t height, std::int16_t colorDepth) {
    PictureInfo info{};
    info.width = width;
    info.height = height;
    info.colorDepth = colorDepth;
    return info;
}
