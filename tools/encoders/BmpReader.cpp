/*
 * Turns a BMP file into a picture of palette indices or red-green-blue pixels, top row first, or
 * throws a BitmapError that says what the file holds and what is accepted. ReadBmp reads the
 * headers into a Layout and checks it, then reads the colour table. After that it expands
 * run-length data, unpacks indexed rows or splits direct-colour pixels by their channel masks.
 * Finally it puts bottom-up rows in top-first order. Reads of the file are preceded by Need or
 * Slice checks, so a truncated file surfaces as an error naming the missing part.
 */
#include "tools/encoders/BmpReader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "tools/encoders/BitmapError.h"
#include "tools/encoders/LittleEndian.h"

namespace {

// The file header's fixed size; the information header starts at this offset, and the pixel offset
// lies inside the file header at kOffBitsAt.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kOffBitsAt = 10;
// Header kinds are told apart by their size field; 12 is the OS/2 core header, with 16-bit fields
// and 3-byte palette entries.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Indexes into Layout::masks and into the field array; red, green, blue is also the order of each
// output pixel's bytes.
enum Channel { kRed, kGreen, kBlue, kAlpha };

// What the headers say, whichever header the file has.
struct Layout {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: top row first
    std::uint16_t planes = 1;
    std::uint16_t bits = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colourCount = 0;  // biClrUsed
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    // Indexed by Channel; a channel with no mask in the file stays zero.
    std::array<std::uint32_t, 4> masks{};
    std::size_t tableAt = 0;      // where the colour table starts
    std::size_t entryBytes = 4;   // 3 in OS/2 files
    std::size_t entries = 0;      // colour-table entries that the pixels may use
};

std::uint16_t Le16(const Bytes& file, std::size_t at) {
    // No bounds check here: callers have checked the range with Need first.
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

std::uint32_t Le32(const Bytes& file, std::size_t at) { return ReadLe32(file.data() + at); }

std::string HeaderName(std::uint32_t size) {
    switch (size) {
    case 12:
        return "a 12-byte OS/2 core header";
    case 64:
        return "a 64-byte OS/2 version 2 header";
    case 108:
        return "a 108-byte version 4 header";
    case 124:
        return "a 124-byte version 5 header";
    default:
        return "a " + std::to_string(size) + "-byte header";
    }
}

bool KnownHeaderSize(std::uint32_t size) {
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

void Need(const Bytes& file, std::size_t end, const char* what) {
    // end is one past the last byte needed, so a file of exactly end bytes passes.
    if (file.size() < end) throw BitmapError(std::string("truncated BMP file: ") + what);
}

// The byte range [at, at + count) of file, or a BitmapError naming what is missing.
const std::uint8_t* Slice(const Bytes& file, std::int64_t at, std::int64_t count, const char* what) {
    // The range is checked in signed 64-bit arithmetic, so a negative offset or count, or a range
    // past the end, is refused rather than wrapped.
    if (at < 0 || count < 0 || at + count > static_cast<std::int64_t>(file.size())) {
        throw BitmapError(std::string("truncated BMP file: the ") + what + " need " + std::to_string(count) +
                          " bytes from offset " + std::to_string(at) + ", the file has " + std::to_string(file.size()));
    }
    return file.data() + at;
}

Layout ReadHeaders(const Bytes& file) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
        throw BitmapError("not a BMP file or a PNG file (it starts with neither \"BM\" nor the PNG signature)");
    }
    // 18 bytes: the 14-byte file header and the 4-byte header-size field, just enough to read that
    // field.
    Need(file, kFileHeaderSize + 4, "the headers are incomplete");
    Layout l;
    l.headerSize = Le32(file, kFileHeaderSize);
    if (!KnownHeaderSize(l.headerSize)) {
        throw BitmapError("the BMP file has " + HeaderName(l.headerSize) +
                          "; orvane reads the 12-byte OS/2 header and the 40-, 52-, 56-, 108- and 124-byte Windows ones");
    }
    // Now the whole information header must be present; every field read below lies within it,
    // except the masks, which get their own check.
    Need(file, kFileHeaderSize + l.headerSize, "the headers are incomplete");
    const std::size_t h = kFileHeaderSize;
    if (l.headerSize == kCoreHeaderSize) {
        // The core header's width and height are unsigned 16-bit, so a core file's height is never
        // negative and its rows are always bottom-up.
        l.width = Le16(file, h + 4);
        l.height = Le16(file, h + 6);
        l.planes = Le16(file, h + 8);
        l.bits = Le16(file, h + 10);
        l.entryBytes = 3;
    } else {
        // Width and height are signed 32-bit; the cast keeps a negative height, which marks a
        // top-down file.
        l.width = static_cast<std::int32_t>(Le32(file, h + 4));
        l.height = static_cast<std::int32_t>(Le32(file, h + 8));
        l.planes = Le16(file, h + 12);
        l.bits = Le16(file, h + 14);
        l.compression = Le32(file, h + 16);
        l.xPelsPerMeter = static_cast<std::int32_t>(Le32(file, h + 24));
        l.yPelsPerMeter = static_cast<std::int32_t>(Le32(file, h + 28));
        l.colourCount = Le32(file, h + 32);
    }
    // The colour table follows the information header unless bit-field masks push it further on.
    l.tableAt = h + l.headerSize;
    if (l.compression == kBiBitfields || l.compression == kBiAlphaBitfields) {
        const std::size_t maskCount = l.compression == kBiAlphaBitfields ? 4 : 3;
        // Longer headers hold the masks (52 bytes: colour masks, 56 and more: alpha too); after the
        // 40-byte header they follow it.
        const std::size_t masksAt = l.headerSize == 40 ? l.tableAt : h + 40;
        // With a 40-byte header and BI_BITFIELDS, the masks sit at 54, 58 and 62, and the colour
        // table moves from 54 to 66.
        Need(file, masksAt + 4 * maskCount, "the bit-field masks are incomplete");
        for (std::size_t i = 0; i < maskCount; ++i) l.masks[i] = Le32(file, masksAt + 4 * i);
        // Headers of 56 bytes and more hold an alpha mask at offset 52, so it is read under either
        // bit-field coding.
        if (l.headerSize >= 56) l.masks[kAlpha] = Le32(file, h + 52);
        if (l.headerSize == 40) l.tableAt += 4 * maskCount;
    } else if (l.headerSize >= 56 && l.compression == kBiRgb && l.bits == 32) {
        // Only an alpha mask has a meaning for BI_RGB pixels; the colours are blue, green, red.
        l.masks[kAlpha] = Le32(file, h + 52);
    }
    return l;
}

// Checks the Layout and sets entries for indexed pictures; ReadPalette may lower that count later
// for core headers.
void CheckLayout(Layout& l) {
    if (l.planes != 1) throw BitmapError("the BMP header has " + std::to_string(l.planes) + " planes, not 1");
    const std::uint16_t b = l.bits;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
        throw BitmapError("the BMP file has " + std::to_string(b) +
                          " bits per pixel; orvane reads 1-, 4-, 8-, 16-, 24- and 32-bit pictures");
    }
    const std::uint32_t c = l.compression;
    // Each coding has its depths: RLE8 only at 8 bits, RLE4 only at 4, and bit fields only at 16
    // or 32, while BI_RGB goes with any allowed depth.
    const bool fits = c == kBiRgb || (c == kBiRle8 && b == 8) || (c == kBiRle4 && b == 4) ||
                      ((c == kBiBitfields || c == kBiAlphaBitfields) && (b == 16 || b == 32));
    if (!fits) {
        // Codings 4 and 5 embed a JPEG or PNG image; other values up to 6 are known codings at the
        // wrong depth, such as RLE8 at 4 bits.
        const char* kind = c == 4 ? "JPEG data" : c == 5 ? "PNG data" : c <= 6 ? "a coding that does not fit its depth" : "an unknown coding";
        throw BitmapError("the BMP file holds " + std::string(kind) + " (biCompression " + std::to_string(c) + " at " +
                          std::to_string(b) + " bits per pixel); orvane reads uncompressed, RLE4, RLE8 and bit-field pictures");
    }
    // INT32_MIN is refused because its row count, 2^31, would not fit the 32-bit picture height.
    if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN) {
        throw BitmapError("the BMP file has no pixels (width " + std::to_string(l.width) + ", height " +
                          std::to_string(l.height) + ")");
    }
    CheckPictureSize(l.width, l.height < 0 ? -l.height : l.height);
    if (b <= 8) {
        // An 8-bit picture with biClrUsed 0 gets 256 entries, with 20 it gets 20, and with 300 it
        // is refused.
        const std::uint32_t most = 1u << b;
        if (l.colourCount > most) {
            throw BitmapError("the BMP file declares " + std::to_string(l.colourCount) + " colours; a " + std::to_string(b) +
                              "-bit picture has at most " + std::to_string(most));
        }
        l.entries = l.colourCount != 0 ? l.colourCount : most;
    }
}

// One channel's mask as a shift and a width of 1 to 8 bits; a BitmapError for other masks.
struct Field {
    int shift = 0;
    int bits = 0;  // 0: no such channel
};

Field FieldOf(std::uint32_t mask) {
    Field f;
    // A zero mask means no such channel. Otherwise shift is the lowest set bit and bits is the
    // length of the run of ones from there: 0x03E0 gives shift 5 and 5 bits.
    if (mask == 0) return f;
    while ((mask >> f.shift & 1) == 0) ++f.shift;
    while (f.shift + f.bits < 32 && (mask >> (f.shift + f.bits) & 1) != 0) ++f.bits;
    // A mask with a gap, such as 0x0505, or one wider than 8 bits becomes -1, which Fields
    // refuses.
    if ((mask >> f.shift) != (1ull << f.bits) - 1 || f.bits > 8) f.bits = -1;
    return f;
}

std::string MaskText(const std::array<std::uint32_t, 4>& masks) {
    char text[64];
    std::snprintf(text, sizeof text, "red %08X, green %08X, blue %08X", static_cast<unsigned>(masks[kRed]),
                  static_cast<unsigned>(masks[kGreen]), static_cast<unsigned>(masks[kBlue]));
    return text;
}

// The fields of direct-colour pixels; BI_RGB uses the standard 5-5-5 and 8-8-8 layouts.
std::array<Field, 4> Fields(const Layout& l) {
    std::array<std::uint32_t, 4> masks = l.masks;
    // BI_RGB files carry no colour masks: 16-bit pixels are 5-5-5, 24- and 32-bit ones 8-8-8, and
    // 32-bit alpha sits in the top byte unless the header gave an alpha mask.
    if (l.compression == kBiRgb) {
        masks[kRed] = l.bits == 16 ? 0x7C00 : 0xFF0000;
        masks[kGreen] = l.bits == 16 ? 0x03E0 : 0xFF00;
        masks[kBlue] = l.bits == 16 ? 0x001F : 0xFF;
        if (l.bits == 32 && l.masks[kAlpha] == 0) masks[kAlpha] = 0xFF000000u;
    }
    std::array<Field, 4> fields{};
    for (int i = 0; i < 4; ++i) fields[i] = FieldOf(masks[i]);
    const int r = fields[kRed].bits, g = fields[kGreen].bits, b = fields[kBlue].bits;
    // Only 5-5-5 or 5-6-5 at 16 bits and 8-8-8 at 24 or 32 bits pass, so every colour channel is
    // 5, 6 or 8 bits wide.
    const bool usual = l.bits == 16 ? (r == 5 && b == 5 && (g == 5 || g == 6)) : (r == 8 && g == 8 && b == 8);
    // A bit shared by any two channels is refused; for example, red 0x7C00 with green 0x07E0 share
    // bit 10.
    const std::uint32_t overlap = (masks[kRed] & masks[kGreen]) | (masks[kRed] & masks[kBlue]) | (masks[kGreen] & masks[kBlue]) |
                                  (masks[kAlpha] & (masks[kRed] | masks[kGreen] | masks[kBlue]));
    if (!usual || fields[kAlpha].bits < 0 || overlap != 0) {
        throw BitmapError("the BMP file's bit-field masks (" + MaskText(masks) + ") are not 5-5-5 or 5-6-5 at 16 bits " +
                          "or 8-8-8 at 32 bits");
    }
    return fields;
}

// Run-length data (RLE8 or RLE4) expanded into one index a pixel, rows in stored order; pixels that
// the data skips (with a move or an early end of line) are index 0.
Bytes ExpandRunLength(const Bytes& file, std::size_t at, const Layout& l, std::int64_t rows) {
    const bool four = l.compression == kBiRle4;
    // Starts all zero, so pixels that the data never writes keep index 0.
    Bytes indices(static_cast<std::size_t>(l.width * rows), 0);
    std::int64_t x = 0, y = 0;
    auto put = [&](std::uint8_t index) {
        // Pixels beyond the row's width or below the last row are dropped, but x still advances,
        // so an overlong run never wraps into the next row.
        if (x < l.width && y < rows) indices[static_cast<std::size_t>(y * l.width + x)] = index;
        ++x;
    };
    auto need = [&](std::size_t count) {
        if (at + count > file.size()) throw BitmapError("truncated BMP file: the run-length data stops in the middle of a code");
    };
    while (true) {
        // A file that ends between codes has lost its end-of-bitmap code, which is the loop's only
        // way out.
        if (at >= file.size()) {
            throw BitmapError("truncated BMP file: the run-length data ends without its end-of-bitmap code");
        }
        need(2);
        const std::uint8_t count = file[at], value = file[at + 1];
        at += 2;
        // A zero count is an escape: value 0 ends the line, 1 ends the bitmap, 2 moves right and
        // down by the next two bytes, and 3 or more is an absolute run of that many pixels.
        if (count != 0) {
            // RLE4 runs alternate the value's high and low nibbles: count 5 with 0x12 gives 1, 2,
            // 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            need(2);
            x += file[at];
            y += file[at + 1];
            at += 2;
        } else {
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            need(bytes);
            for (int i = 0; i < value; ++i) put(four ? (i % 2 == 0 ? file[at + i / 2] >> 4 : file[at + i / 2] & 15) : file[at + i]);
            // An RLE4 absolute run of 5 pixels reads 3 bytes and skips 4.
            at += bytes + bytes % 2;  // absolute runs are padded to a whole number of 16-bit words
        }
        // y equal to rows is allowed, because the end-of-line code after the last row lands there.
        if (y > rows) throw BitmapError("the run-length data runs past the picture's last row");
    }
    return indices;
}

// Indices of packed 1-, 4- or 8-bit rows, high bits first, rows in stored order.
Bytes UnpackIndices(const std::uint8_t* rows, const Layout& l, std::int64_t rowCount, std::int64_t stride) {
    Bytes indices(static_cast<std::size_t>(l.width * rowCount));
    const int bits = l.bits;
    // One byte holds 8 pixels at 1 bit, 2 at 4 bits and 1 at 8.
    const int perByte = 8 / bits;
    for (std::int64_t y = 0; y < rowCount; ++y) {
        const std::uint8_t* row = rows + y * stride;
        for (std::int64_t x = 0; x < l.width; ++x) {
            // A byte's first pixel takes its top bits: at 4 bits, x 3 reads the low nibble of byte
            // 1 (shift 0), and at 1 bit, x 0 reads bit 7.
            const int shift = 8 - bits * static_cast<int>(x % perByte + 1);
            indices[static_cast<std::size_t>(y * l.width + x)] =
                static_cast<std::uint8_t>(row[x / perByte] >> shift & ((1 << bits) - 1));
        }
    }
    return indices;
}

// Direct-colour rows as red, green, blue a pixel, rows in stored order; refuses transparency.
Bytes DirectColours(const std::uint8_t* rows, const Layout& l, std::int64_t rowCount, std::int64_t stride) {
    // Fields throws for mask layouts that are not read, before any pixel is touched.
    const std::array<Field, 4> fields = Fields(l);
    const int bytes = l.bits / 8;
    Bytes rgb(static_cast<std::size_t>(l.width * rowCount * 3));
    bool alphaSeen = false, alphaPartial = false;
    std::int64_t partialAt = -1;
    const std::uint32_t fullAlpha = fields[kAlpha].bits > 0 ? (1u << fields[kAlpha].bits) - 1 : 0;
    for (std::int64_t y = 0; y < rowCount; ++y) {
        const std::uint8_t* row = rows + y * stride;
        for (std::int64_t x = 0; x < l.width; ++x) {
            const std::uint8_t* p = row + x * bytes;
            // Pixels are little-endian, 2, 3 or 4 bytes each; the value's top bytes stay zero for
            // shorter pixels.
            std::uint32_t v = p[0] | static_cast<std::uint32_t>(p[1]) << 8;
            if (bytes >= 3) v |= static_cast<std::uint32_t>(p[2]) << 16;
            if (bytes == 4) v |= static_cast<std::uint32_t>(p[3]) << 24;
            std::uint8_t* out = rgb.data() + 3 * (y * l.width + x);
            for (int c = kRed; c <= kBlue; ++c) {
                const std::uint32_t raw = v >> fields[c].shift & ((1u << fields[c].bits) - 1);
                // Channels narrower than 8 bits go through WidenChannel, and 8-bit ones pass as
                // they are.
                out[c] = fields[c].bits == 8 ? static_cast<std::uint8_t>(raw) : WidenChannel(raw, fields[c].bits);
            }
            if (fields[kAlpha].bits > 0) {
                const std::uint32_t alpha = v >> fields[kAlpha].shift & fullAlpha;
                // alphaSeen notes any nonzero alpha, and partialAt keeps the first pixel whose
                // alpha is not full.
                alphaSeen = alphaSeen || alpha != 0;
                if (alpha != fullAlpha && partialAt < 0) {
                    alphaPartial = true;
                    partialAt = y * l.width + x;
                }
            }
        }
    }
    // Only a mix is refused: all-zero alpha counts as an unused channel and all-full alpha as
    // opaque, so both decode as plain colours, while zero in some pixels and full in others
    // throws.
    if (alphaSeen && alphaPartial) {
        const std::int64_t x = partialAt % l.width, stored = partialAt / l.width;
        // The position is reported top row first: in a bottom-up file of 10 rows, stored row 0 is
        // row 9.
        throw BitmapError(TransparencyReason(x, l.height < 0 ? stored : rowCount - 1 - stored));
    }
    return rgb;
}

// Rows of `bytesPerPixel` bytes reordered top row first.
Bytes TopRowFirst(Bytes pixels, const Layout& l, std::int64_t rows, std::size_t bytesPerPixel) {
    // A negative height means the rows already come top first.
    if (l.height < 0) return pixels;
    const std::size_t rowBytes = static_cast<std::size_t>(l.width) * bytesPerPixel;
    Bytes out(pixels.size());
    for (std::int64_t y = 0; y < rows; ++y) {
        // Output row y is stored row rows - 1 - y: with 3 rows, the output takes stored rows 2, 1,
        // 0.
        std::copy_n(pixels.begin() + static_cast<long>((rows - 1 - y) * rowBytes), rowBytes,
                    out.begin() + static_cast<long>(y * rowBytes));
    }
    return out;
}

Bytes ReadPalette(const Bytes& file, Layout& l, std::int64_t offBits) {
    // Only a core header whose pixel offset lies at or past the table's start narrows the count:
    // an 8-bit core file with the table at 26 and pixels at 74 has 48 bytes, so 16 entries.
    if (l.headerSize == kCoreHeaderSize && offBits >= static_cast<std::int64_t>(l.tableAt)) {
        // The core header has no colour count: the table fills the space before the pixels, up to 2^bits entries.
        l.entries = std::min<std::size_t>(l.entries, static_cast<std::size_t>(offBits - l.tableAt) / 3);
    }
    const std::int64_t tableBytes = static_cast<std::int64_t>(l.entries * l.entryBytes);
    // Slice throws if the table would run past the end of the file.
    const std::uint8_t* table = Slice(file, static_cast<std::int64_t>(l.tableAt), tableBytes, "colour table");
    Bytes palette;
    for (std::size_t e = 0; e < l.entries; ++e) {
        const std::uint8_t* c = table + e * l.entryBytes;  // blue, green, red
        // Entries are stored blue, green, red; the palette keeps red, green, blue triples, and the
        // fourth byte of 4-byte entries is dropped.
        palette.insert(palette.end(), {c[2], c[1], c[0]});
    }
    return palette;
}

}  // namespace

SourcePicture ReadBmp(const Bytes& file) {
    Layout l = ReadHeaders(file);
    CheckLayout(l);
    // The pixel offset lies in the file header, within the 18 bytes that ReadHeaders already
    // required.
    const std::int64_t offBits = Le32(file, kOffBitsAt);
    const std::int64_t rows = l.height < 0 ? -l.height : l.height;
    SourcePicture picture;
    picture.width = static_cast<std::int32_t>(l.width);
    picture.height = static_cast<std::int32_t>(rows);
    picture.storedTopDown = l.height < 0;
    picture.xPelsPerMeter = l.xPelsPerMeter;
    picture.yPelsPerMeter = l.yPelsPerMeter;
    // The table is read before the check below because ReadPalette may lower l.entries, and that
    // check uses it.
    if (l.bits <= 8) picture.palette = ReadPalette(file, l, offBits);
    const std::int64_t tableEnd = static_cast<std::int64_t>(l.tableAt + (l.bits <= 8 ? l.entries * l.entryBytes : 0));
    // The pixels may not start before the end of the headers and colour table.
    if (offBits < tableEnd) {
        throw BitmapError("the BMP file's pixel offset " + std::to_string(offBits) + " points into its headers");
    }
    if (l.compression == kBiRle8 || l.compression == kBiRle4) {
        picture.kind = SourcePicture::Kind::Indexed;
        // A count of 0 only checks that the run-length data starts within the file;
        // ExpandRunLength checks each code as it reads it.
        Slice(file, offBits, 0, "run-length data");
        picture.indices = TopRowFirst(ExpandRunLength(file, static_cast<std::size_t>(offBits), l, rows), l, rows, 1);
        return picture;
    }
    // Rows are padded to whole 32-bit words: a 5-pixel 24-bit row holds 15 bytes and is stored in
    // 16.
    const std::int64_t stride = ((l.width * l.bits + 31) & ~std::int64_t{31}) / 8;
    const std::uint8_t* pixels = Slice(file, offBits, stride * rows, "pixel rows");
    if (l.bits <= 8) {
        picture.kind = SourcePicture::Kind::Indexed;
        picture.indices = TopRowFirst(UnpackIndices(pixels, l, rows, stride), l, rows, 1);
        return picture;
    }
    picture.rgb = TopRowFirst(DirectColours(pixels, l, rows, stride), l, rows, 3);
    const std::array<Field, 4> fields = Fields(l);
    // Only 16-bit pixels with 5-bit green are FiveFiveFive; 5-6-5 pixels and 24- and 32-bit pixels
    // are Rgb.
    const bool fiveFiveFive = l.bits == 16 && fields[kGreen].bits == 5;
    picture.kind = fiveFiveFive ? SourcePicture::Kind::FiveFiveFive : SourcePicture::Kind::Rgb;
    return picture;
}
