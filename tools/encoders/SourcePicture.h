// A picture read from a PNG or BMP file to be packed, whatever the file's layout: its size, its
// rows top row first and its colours at 8 bits a channel, in the form that tells which depth
// holds it whole. Transparency and channels wider than 8 bits never get here: the readers refuse
// them, or drop them when they carry nothing (fully opaque alpha, 16-bit values v x 257).
#pragma once

#include <cstdint>
#include <string>

#include "tools/encoders/Bitmap.h"

struct SourcePicture {
    enum class Kind {
        Indexed,       // a colour table (a palette, or the levels of a grey picture) and an index a pixel
        FiveFiveFive,  // 5 bits a channel, widened to 8 bits as v << 3 | v >> 2
        Rgb,           // 8 bits a channel
    };
    Kind kind = Kind::Rgb;
    std::int32_t width = 0;
    std::int32_t height = 0;     // rows, > 0
    bool storedTopDown = false;  // the file stored its top row first; packing keeps that order
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    Bytes palette;  // Indexed: red, green, blue of each entry, 1 to 256 entries
    Bytes indices;  // Indexed: one a pixel, each below the palette's entries
    Bytes rgb;      // FiveFiveFive and Rgb: red, green, blue a pixel
};

// Red << 16 | green << 8 | blue of the pixel-th pixel (counting from the top left, row by row).
std::uint32_t PixelColour(const SourcePicture& picture, std::size_t pixel);

// Throws BitmapError when a picture of width x height is empty or too large to pack.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// An 8-bit channel from one of `bits` bits (1 to 8), its bits repeated: 5-bit v gives v << 3 | v >> 2.
std::uint8_t WidenChannel(std::uint32_t value, int bits);

// The reason for refusing a picture that shows transparency at (x, y), counted from the top left.
std::string TransparencyReason(std::int64_t x, std::int64_t y);
