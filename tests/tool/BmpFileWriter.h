// Writes BMP files for the tests byte by byte, in the forms that other programs write and that
// tools/encoders/BmpWriter (which writes the one form the plug-in delivers) does not: OS/2 core
// headers, version 4 and 5 headers, bit fields, 1-, 4- and 32-bit pixels, run-length coding.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/encoders/Bitmap.h"

struct BmpContent {
    std::uint32_t headerSize = 40;  // 12, 40, 108 or 124
    std::int32_t width = 0;
    std::int32_t height = 0;        // negative: top row first
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;  // 0 BI_RGB, 1 RLE8, 2 RLE4, 3 BI_BITFIELDS
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha: after a 40-byte header, else inside it
    Bytes palette;                  // red, green, blue of each entry
    Bytes pixels;                   // the pixel data as stored (rows or run-length codes)
};

Bytes BmpFile(const BmpContent& content);

// Pixel values (an index, or a value of bits bits) given top row first, as padded rows in the
// order the height's sign gives, packed high bits first below 8 bits, little-endian above.
Bytes StoredRows(const std::vector<std::uint32_t>& values, std::int32_t width, std::int32_t height, int bits);

// Indices given top row first, run-length coded bottom row first (RLE8, or RLE4 when four):
// equal neighbours as runs, others in absolute runs, each row ended and the picture closed.
Bytes RunLengthCoded(const std::vector<std::uint32_t>& indices, std::int32_t width, std::int32_t rows, bool four);
