#include "decoders/PixelExpander.h"

#include <cstring>

namespace {

std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

template <std::size_t Channels>
void Store(std::uint8_t* out, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    out[0] = red;
    out[1] = green;
    out[2] = blue;
    if (Channels == 4) out[3] = 255;
}

template <std::size_t Channels>
void ExpandIndexed(const std::uint8_t* row, std::int32_t width, const std::uint8_t* lookup, std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, out += Channels) std::memcpy(out, lookup + 4 * row[x], Channels);
}

template <std::size_t Channels>
void Expand555(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, row += 2, out += Channels) {
        const unsigned v = row[0] | static_cast<unsigned>(row[1]) << 8;
        Store<Channels>(out, Widen5(v >> 10 & 31), Widen5(v >> 5 & 31), Widen5(v & 31));
    }
}

template <std::size_t Channels>
void ExpandBgr(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, row += 3, out += Channels) Store<Channels>(out, row[2], row[1], row[0]);
}

template <std::size_t Channels>
void ExpandRowAs(const UprightPicture& picture, const std::uint8_t* lookup, std::int32_t y, std::uint8_t* out) {
    const std::uint8_t* row = picture.Row(y);
    switch (picture.BitsPerPixel()) {
    case 8:
        ExpandIndexed<Channels>(row, picture.Width(), lookup, out);
        break;
    case 16:
        Expand555<Channels>(row, picture.Width(), out);
        break;
    default:
        ExpandBgr<Channels>(row, picture.Width(), out);
        break;
    }
}

}  // namespace

PixelExpander::PixelExpander(const UprightPicture& picture, ExpandedFormat format)
    : picture(picture), channels(format == ExpandedFormat::Rgba ? 4 : 3) {
    const std::uint8_t* table = picture.ColourTable();
    for (std::size_t i = 0; i < 256; ++i) Store<4>(&lookup[4 * i], table[4 * i + 2], table[4 * i + 1], table[4 * i]);
}

std::size_t PixelExpander::RowBytes() const { return channels * static_cast<std::size_t>(picture.Width()); }

void PixelExpander::ExpandRow(std::int32_t y, std::uint8_t* out) const {
    if (channels == 4) {
        ExpandRowAs<4>(picture, lookup.data(), y, out);
    } else {
        ExpandRowAs<3>(picture, lookup.data(), y, out);
    }
}

void PixelExpander::ExpandRows(std::uint8_t* out, std::size_t outStride) const {
    for (std::int32_t y = 0; y < picture.Height(); ++y) ExpandRow(y, out + outStride * static_cast<std::size_t>(y));
}
