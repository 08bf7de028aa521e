// Writes PNG files for the tests with code of our own, so that every colour type and bit depth,
// palettes with tRNS and Adam7 interlacing can be made on every build (stb's writer has only
// 8-bit grey and RGB(A), and the Windows build has no libpng). The image data is a zlib stream of
// stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/encoders/Bitmap.h"

struct PngContent {
    int width = 0;
    int height = 0;
    int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;    // 1, 2, 4, 8 or 16
    std::vector<std::uint16_t> samples;  // the samples of each pixel, top row first (palette: the index)
    Bytes palette;                       // PLTE: red, green, blue of each entry
    Bytes transparency;                  // tRNS contents as stored, when not empty
    bool interlaced = false;
};

Bytes PngFile(const PngContent& content);
