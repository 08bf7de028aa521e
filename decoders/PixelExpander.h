// The one expansion of a picture's stored pixels to 8-bit RGB or RGBA, top row first, as every
// output of ours shows them: 8-bit pictures through their colour table (an index past the table is
// black), 16-bit 5-5-5 words with each channel widened exactly to 8 bits (v << 3 | v >> 2), 24-bit
// blue-green-red turned into red-green-blue. Alpha is always 255.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decoders/UprightPicture.h"

enum class ExpandedFormat { Rgb, Rgba };

class PixelExpander {
public:
    // picture must outlive the expander.
    PixelExpander(const UprightPicture& picture, ExpandedFormat format);

    // Bytes of one expanded row: 3 or 4 a pixel.
    std::size_t RowBytes() const;
    // Writes the y-th row from the top at out, RowBytes() bytes.
    void ExpandRow(std::int32_t y, std::uint8_t* out) const;
    // Writes every row, the y-th at out + y * outStride.
    void ExpandRows(std::uint8_t* out, std::size_t outStride) const;

private:
    const UprightPicture& picture;
    std::size_t channels;
    // 8-bit pictures: each index's colour, red in the low byte, then green, blue and alpha.
    std::array<std::uint32_t, 256> lookup{};
};
