/*
 * Turns a decoded picture into the tool's outputs. UprightImage picks the PNG form by depth: 8-bit
 * pictures go through IndexedImage, which marks the used indices in one pass over the rows and
 * rewrites them in a second; other depths go through the decoder library's expander to RGB.
 * ExpandPalette turns an indexed image back into RGB for writers without palettes. DeliveredBitmap
 * copies the rows in reverse order to make the bitmap bottom-up.
 */
#include "tools/orvane/UprightImage.h"

#include <array>
#include <cstring>

#include "decoders/PixelExpander.h"

namespace {

std::size_t PixelCount(const UprightPicture& picture) {
    return static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
}

// storedBits keeps the picture's own depth, while the pixels are always three bytes each, width *
// 3 bytes a row.
PngImage RgbImage(const UprightPicture& picture) {
    PngImage image;
    image.width = picture.Width();
    image.height = picture.Height();
    image.storedBits = picture.BitsPerPixel();
    const PixelExpander expander(picture, ExpandedFormat::Rgb);
    image.pixels.resize(PixelCount(picture) * 3);
    expander.ExpandRows(image.pixels.data(), expander.RowBytes());
    return image;
}

// Indices renumbered so that the palette holds the used entries only, in their table order.
PngImage IndexedImage(const UprightPicture& picture) {
    PngImage image;
    image.kind = PngImage::Kind::Indexed;
    image.storedBits = 8;
    image.width = picture.Width();
    image.height = picture.Height();
    // used marks each index that some pixel holds; an index no pixel holds gets no palette entry.
    std::array<bool, 256> used{};
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = picture.Row(y);
        for (std::int32_t x = 0; x < image.width; ++x) used[row[x]] = true;
    }
    std::array<std::uint8_t, 256> renumbered{};
    const std::uint8_t* table = picture.ColourTable();
    // next counts the entries kept so far. If only indices 3 and 200 occur, 3 becomes 0 and 200
    // becomes 1, and the palette holds 6 bytes.
    for (std::size_t i = 0, next = 0; i < 256; ++i) {
        if (!used[i]) continue;
        renumbered[i] = static_cast<std::uint8_t>(next++);
        const std::uint8_t* c = table + 4 * i;  // blue, green, red; black past the table
        image.palette.insert(image.palette.end(), {c[2], c[1], c[0]});
    }
    // The second pass writes each pixel's renumbered index, rows packed one byte a pixel with no
    // padding, top row first.
    image.pixels.resize(PixelCount(picture));
    std::uint8_t* out = image.pixels.data();
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = picture.Row(y);
        for (std::int32_t x = 0; x < image.width; ++x) *out++ = renumbered[row[x]];
    }
    return image;
}

}  // namespace

PngImage UprightImage(const UprightPicture& picture) {
    return picture.BitsPerPixel() == 8 ? IndexedImage(picture) : RgbImage(picture);
}

// Each index selects three palette bytes, so the RGB rows are packed at width * 3 bytes.
PngImage ExpandPalette(const PngImage& indexed) {
    PngImage rgb;
    rgb.width = indexed.width;
    rgb.height = indexed.height;
    rgb.pixels.reserve(indexed.pixels.size() * 3);
    for (const std::uint8_t index : indexed.pixels) {
        const std::uint8_t* c = indexed.palette.data() + 3 * index;
        rgb.pixels.insert(rgb.pixels.end(), c, c + 3);
    }
    return rgb;
}

// The header's size field is set to the 40-byte form and biHeight to the picture's height,
// whatever the delivered header held.
Bitmap DeliveredBitmap(const UprightPicture& picture) {
    Bitmap bitmap;
    bitmap.header = picture.DeliveredHeader();
    bitmap.header.biSize = kBitmapInfoHeaderSize;
    bitmap.header.biHeight = picture.Height();
    const std::size_t stride = picture.Stride();
    bitmap.header.biSizeImage = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(picture.Height()));
    bitmap.colours.assign(picture.ColourTable(), picture.ColourTable() + 4 * picture.ColourCount());
    bitmap.rows.resize(stride * static_cast<std::size_t>(picture.Height()));
    // Picture row y, counted from the top, lands at bitmap row height - 1 - y, so the top row is
    // stored last.
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        std::memcpy(bitmap.rows.data() + stride * static_cast<std::size_t>(picture.Height() - 1 - y), picture.Row(y),
                    stride);
    }
    return bitmap;
}
