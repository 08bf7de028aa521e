#include "decoders/PixelExpander.h"

#include <cstring>

namespace {

// Palette colours and 24-bit pixels travel as 32-bit words: red in the low byte, then green, blue
// and alpha (255), which is RGBA in memory on the little-endian machines these formats come from.
// Four of them at a time keep the loops to word loads and stores.
using Word = std::uint32_t;
constexpr Word kOpaque = 0xFF000000u;

std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

Word Load(const std::uint8_t* at) {
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

void Put(std::uint8_t* at, Word w) { std::memcpy(at, &w, sizeof w); }

Word FromBgr(const std::uint8_t* p) { return p[2] | Word{p[1]} << 8 | Word{p[0]} << 16 | kOpaque; }

// Four pixels out: as four RGBA words, or packed into the twelve bytes of four RGB triples.
template <std::size_t Channels>
void PutFour(std::uint8_t* out, Word p0, Word p1, Word p2, Word p3) {
    if (Channels == 4) {
        Put(out, p0);
        Put(out + 4, p1);
        Put(out + 8, p2);
        Put(out + 12, p3);
    } else {
        Put(out, (p0 & 0xFFFFFFu) | p1 << 24);
        Put(out + 4, (p1 >> 8 & 0xFFFFu) | p2 << 16);
        Put(out + 8, (p2 >> 16 & 0xFFu) | p3 << 8);
    }
}

template <std::size_t Channels>
void PutOne(std::uint8_t* out, Word p) {
    out[0] = static_cast<std::uint8_t>(p);
    out[1] = static_cast<std::uint8_t>(p >> 8);
    out[2] = static_cast<std::uint8_t>(p >> 16);
    if (Channels == 4) out[3] = static_cast<std::uint8_t>(p >> 24);
}

template <std::size_t Channels>
void ExpandIndexed(const std::uint8_t* row, std::int32_t width, const Word* lookup, std::uint8_t* out) {
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4, out += 4 * Channels) {
        PutFour<Channels>(out, lookup[row[x]], lookup[row[x + 1]], lookup[row[x + 2]], lookup[row[x + 3]]);
    }
    for (; x < width; ++x, out += Channels) PutOne<Channels>(out, lookup[row[x]]);
}

template <std::size_t Channels>
void Expand555(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    for (std::int32_t x = 0; x < width; ++x, row += 2, out += Channels) {
        const unsigned v = row[0] | static_cast<unsigned>(row[1]) << 8;
        out[0] = Widen5(v >> 10 & 31);
        out[1] = Widen5(v >> 5 & 31);
        out[2] = Widen5(v & 31);
        if (Channels == 4) out[3] = 255;
    }
}

// RGB goes a byte a channel, which compilers turn into vector shuffles where the target has them;
// RGBA a word a pixel, four blue-green-red pixels being three words: B0 G0 R0 B1 | G1 R1 B2 G2 |
// R2 B3 G3 R3 (where the target has no vectors, as WebAssembly here, words are much the faster).
template <std::size_t Channels>
void ExpandBgr(const std::uint8_t* row, std::int32_t width, std::uint8_t* out) {
    std::int32_t x = 0;
    if (Channels == 3) {
        for (; x < width; ++x, row += 3, out += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
        return;
    }
    for (; x + 4 <= width; x += 4, row += 12, out += 4 * Channels) {
        const Word w0 = Load(row), w1 = Load(row + 4), w2 = Load(row + 8);
        PutFour<Channels>(out, (w0 >> 16 & 0xFF) | (w0 & 0xFF00) | (w0 & 0xFF) << 16 | kOpaque,
                          (w1 >> 8 & 0xFF) | (w1 & 0xFF) << 8 | (w0 >> 24) << 16 | kOpaque,
                          (w2 & 0xFF) | (w1 >> 24) << 8 | (w1 >> 16 & 0xFF) << 16 | kOpaque,
                          (w2 >> 24) | (w2 >> 8 & 0xFF00) | (w2 >> 8 & 0xFF) << 16 | kOpaque);
    }
    for (; x < width; ++x, row += 3, out += Channels) PutOne<Channels>(out, FromBgr(row));
}

template <std::size_t Channels>
void ExpandRowAs(const UprightPicture& picture, const Word* lookup, std::int32_t y, std::uint8_t* out) {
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
    for (std::size_t i = 0; i < 256; ++i) lookup[i] = FromBgr(table + 4 * i);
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
