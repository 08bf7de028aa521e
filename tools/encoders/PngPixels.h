// A PNG picture as a PNG library hands it over, turned into a picture for packing. Both readers
// (libpng natively, stb's image reader in the Windows build) expand every pixel to red, green,
// blue and alpha at 16 bits a channel (8-bit values v as v x 257, low-depth grey scaled to the
// full range, transparency from tRNS as alpha); this file decides, from what the PNG header says,
// what that picture is: a palette, grey levels, or RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/encoders/SourcePicture.h"

struct PngPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int colourType = 0;  // as the PNG header gives it: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;    // bits a sample in the file: 1, 2, 4, 8 or 16
    std::vector<std::uint16_t> rgba;  // 4 samples a pixel, top row first
    Bytes palette;                    // palette pictures: red, green, blue of each PLTE entry
    Bytes indices;                    // palette pictures: the index of each pixel, when the library kept them
};

constexpr int kPngPalette = 3;
constexpr int kPngGrey = 0;
constexpr int kPngGreyAlpha = 4;

// The picture, or a BitmapError when it is transparent or holds 16-bit values that are not exact
// 8-bit ones. Palette pictures keep their palette (indices found by colour when the library did
// not keep them: the first entry of that colour); grey pictures become an index a pixel into a
// table of their grey levels (2^depth entries below 8 bits, else 256).
SourcePicture PictureFromPngPixels(const PngPixels& png);
