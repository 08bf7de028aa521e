/*
 * Builds the uncompressed bitmap for a picture at 8, 16 or 24 bits per pixel, and throws a
 * BitmapError for any depth that would change a pixel. BitmapAtDepth checks the size and, for
 * indexed pictures, the indices, then hands off to EightBit or DirectColour. Both start from
 * EmptyBitmap, which sizes a zero-filled pixel buffer and makes the header height negative for
 * top-down pictures. Both write each row through RowFromTop, so rows are read top first from the
 * picture but land in the stored order. Every colour is read through PixelColour, so any kind of
 * picture can be asked for at any of the three depths, as long as its colours fit.
 */
#include "tools/encoders/PackedBitmap.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "tools/encoders/BitmapError.h"

namespace {

// The most entries an 8-bit colour table holds; a table of exactly this many is written with
// biClrUsed 0.
constexpr std::size_t kMaxEntries = 256;

// Formats a colour for error messages as # and six upper-case hex digits, red first: 0xFF8000
// gives #FF8000.
std::string ColourText(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour));
    return text;
}

// Both sides are widened to size_t before multiplying, so the product is not computed in 32-bit
// arithmetic.
std::size_t PixelCount(const SourcePicture& picture) {
    return static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

// A table of the colours the pixels use, in the order they first appear, and an index a pixel.
void CollectColours(const SourcePicture& picture, Bytes& palette, Bytes& indices) {
    // Maps each colour met so far to its entry; palette grows in step at three bytes (red, green,
    // blue) an entry, so entry e starts at palette[3e].
    std::unordered_map<std::uint32_t, std::uint8_t> entryOf;
    indices.resize(PixelCount(picture));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint32_t colour = PixelColour(picture, i);
        auto found = entryOf.find(colour);
        if (found == entryOf.end()) {
            // A new colour arriving when 256 are already in the table: entries 0 to 255 are taken,
            // and one more would not fit a byte index.
            if (entryOf.size() == kMaxEntries) {
                throw BitmapError("the picture has more than 256 colours; an 8-bit picture holds 256 (leave out "
                                  "--depth, or ask for 16 or 24)");
            }
            // The new entry takes the table's size before insertion as its number, so the first
            // colour seen is 0.
            found = entryOf.emplace(colour, static_cast<std::uint8_t>(entryOf.size())).first;
            palette.insert(palette.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                           static_cast<std::uint8_t>(colour)});
        }
        indices[i] = found->second;
    }
}

// The 5-5-5 value of an 8-bit colour, or a BitmapError when a channel is off the grid.
std::uint16_t FiveFiveFive(std::uint32_t colour, std::size_t pixel, std::int32_t width) {
    std::uint16_t value = 0;
    // Takes red, green and blue in turn (shifts 16, 8, 0) and appends each as 5 bits, so red ends
    // in bits 14-10, green in 9-5 and blue in 4-0.
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t channel = colour >> shift & 0xFF;
        // A channel is on the grid only when widening its top 5 bits gives it back: 0xFF gives 31,
        // which widens to 255 and passes; 0x80 gives 16, which widens to 0x84 and is refused.
        if (WidenChannel(channel >> 3, 5) != channel) {
            throw BitmapError("colour " + ColourText(colour) + " (pixel " + std::to_string(pixel % width) + ", " +
                              std::to_string(pixel / width) +
                              ") is off the 5-5-5 grid; a 16-bit picture holds 32 levels a channel (ask for 24)");
        }
        value = static_cast<std::uint16_t>(value << 5 | channel >> 3);
    }
    return value;
}

Bitmap EmptyBitmap(const SourcePicture& picture, std::uint16_t bits) {
    Bitmap bitmap;
    // A negative height marks the bitmap top-down, so rows keep the order the source file stored
    // them in.
    bitmap.header = MakeBitmapHeader(picture.width, picture.storedTopDown ? -picture.height : picture.height, bits);
    bitmap.header.biXPelsPerMeter = picture.xPelsPerMeter;
    bitmap.header.biYPelsPerMeter = picture.yPelsPerMeter;
    // Zero-filled so any bytes of a RowStride-byte row beyond its pixels stay 0; the same size is
    // recorded in biSizeImage.
    bitmap.rows.assign(static_cast<std::size_t>(RowStride(bitmap.header) * picture.height), 0);
    bitmap.header.biSizeImage = static_cast<std::uint32_t>(bitmap.rows.size());
    return bitmap;
}

// Where the row that is y-th from the top starts in the bitmap.
std::uint8_t* RowFromTop(Bitmap& bitmap, std::int32_t y, std::int32_t height) {
    // A top-down bitmap stores row y at y and a bottom-up one reverses the order, so with height 4
    // the top row (y = 0) lands in stored row 3.
    const std::int32_t stored = bitmap.header.biHeight < 0 ? y : height - 1 - y;
    return bitmap.rows.data() + static_cast<std::size_t>(stored) * static_cast<std::size_t>(RowStride(bitmap.header));
}

Bitmap EightBit(const SourcePicture& picture) {
    Bytes palette, indices;
    if (picture.kind == SourcePicture::Kind::Indexed) {
        // An indexed picture keeps its own table as it is, with its entry order and any duplicate
        // entries, rather than the colours collected from its pixels.
        palette = picture.palette;
        indices = picture.indices;
    } else {
        CollectColours(picture, palette, indices);
    }
    Bitmap bitmap = EmptyBitmap(picture, 8);
    const std::size_t entries = palette.size() / 3;
    // A full 256-entry table is written as 0, which for 8 bits means a full table; smaller tables
    // give their count, e.g. 17.
    bitmap.header.biClrUsed = entries == kMaxEntries ? 0 : static_cast<std::uint32_t>(entries);
    for (std::size_t e = 0; e < entries; ++e) {
        // Colour table entries go out as blue, green, red and a zero byte, the reverse of the
        // picture's red-green-blue order.
        bitmap.colours.insert(bitmap.colours.end(), {palette[3 * e + 2], palette[3 * e + 1], palette[3 * e], 0});
    }
    for (std::int32_t y = 0; y < picture.height; ++y) {
        // One index byte a pixel, so each row copies width indices from the top-down index list
        // into its stored row.
        std::copy_n(indices.begin() + static_cast<long>(y) * picture.width, picture.width,
                    RowFromTop(bitmap, y, picture.height));
    }
    return bitmap;
}

Bitmap DirectColour(const SourcePicture& picture, std::uint16_t bits) {
    Bitmap bitmap = EmptyBitmap(picture, bits);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = RowFromTop(bitmap, y, picture.height);
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::size_t pixel = static_cast<std::size_t>(y) * picture.width + x;
            const std::uint32_t colour = PixelColour(picture, pixel);
            // 24-bit pixels are written blue, green, red; 16-bit pixels are written as the 5-5-5
            // value, low byte first.
            if (bits == 24) {
                row[3 * x] = static_cast<std::uint8_t>(colour);
                row[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16);
            } else {
                // Throws for the first off-grid pixel in top-down row order; pixels before it have
                // already been written into the discarded bitmap.
                const std::uint16_t value = FiveFiveFive(colour, pixel, picture.width);
                row[2 * x] = static_cast<std::uint8_t>(value);
                row[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
            }
        }
    }
    return bitmap;
}

void CheckIndices(const SourcePicture& picture) {
    const std::size_t entries = picture.palette.size() / 3;
    // An indexed picture needs a table of 1 to 256 entries; a palette whose byte count is not a
    // multiple of 3 counts only its whole entries.
    if (entries == 0 || entries > kMaxEntries) {
        throw BitmapError("the colour table has " + std::to_string(entries) + " entries; 1 to 256 are needed");
    }
    // Finds the first index that points past the table; it is reported by x and y from the top
    // left.
    const auto beyond = std::find_if(picture.indices.begin(), picture.indices.end(),
                                     [entries](std::uint8_t index) { return index >= entries; });
    if (beyond != picture.indices.end()) {
        const auto pixel = static_cast<std::size_t>(beyond - picture.indices.begin());
        throw BitmapError("pixel " + std::to_string(pixel % picture.width) + ", " + std::to_string(pixel / picture.width) +
                          " uses colour " + std::to_string(*beyond) + " of a " + std::to_string(entries) +
                          "-entry colour table");
    }
}

}  // namespace

int NaturalDepth(const SourcePicture& picture) {
    switch (picture.kind) {
    case SourcePicture::Kind::Indexed:
        return 8;
    case SourcePicture::Kind::FiveFiveFive:
        return 16;
    case SourcePicture::Kind::Rgb:
        break;
    }
    // Rgb, and any kind not named above, needs 24 bits.
    return 24;
}

Bitmap BitmapAtDepth(const SourcePicture& picture, int depth) {
    // Size and indices are checked before any buffer is built, so a bad picture fails before
    // allocating and PixelColour never reads past the colour table.
    CheckPictureSize(picture.width, picture.height);
    if (picture.kind == SourcePicture::Kind::Indexed) CheckIndices(picture);
    // Asking for 8 bits with more than 256 colours, or for 16 bits with off-grid colours, is
    // refused inside the builders rather than here.
    switch (depth) {
    case 8:
        return EightBit(picture);
    case 16:
        return DirectColour(picture, 16);
    case 24:
        return DirectColour(picture, 24);
    default:
        throw BitmapError("a packed picture has 8, 16 or 24 bits per pixel, not " + std::to_string(depth));
    }
}
