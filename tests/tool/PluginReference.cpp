/*
 * Turns files into Bitmaps through the plug-in library loaded from ORVANE_PLUGIN_PATH, and turns
 * Bitmaps into RGB, top row first, which is the form PackInput and the converted PNGs are compared
 * in. Plugin() loads the library for DecodeWithPlugin, and UprightRgb reads only the header,
 * colour table and rows a Bitmap holds.
 */
#include "tests/tool/PluginReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tools/PictureBlocks.h"
#include "tools/PluginLibrary.h"

namespace {

const PluginApi* Plugin() {
    static std::unique_ptr<PluginLibrary> library;
    static std::string error;
    // The library is loaded on the first call only; once a load has failed with an error, later
    // calls don't retry, and each one still fails the running test.
    if (!library && error.empty()) library = PluginLibrary::Load(ORVANE_PLUGIN_PATH, &error);
    EXPECT_TRUE(library) << error;
    return library ? &library->Api() : nullptr;
}

// Spreads a 5-bit value over 8 bits by repeating its top bits: 31 gives 255 and 16 gives 132.
std::uint8_t Widen(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

}  // namespace

Bitmap DecodeWithPlugin(const Bytes& file) {
    Bitmap bitmap;
    const PluginApi* api = Plugin();
    if (api == nullptr) return bitmap;
    HLOCAL info = nullptr, pixels = nullptr;
    const int result = api->GetPicture(reinterpret_cast<LPCSTR>(file.data()), static_cast<std::int32_t>(file.size()), 1,
                                       &info, &pixels, nullptr, 0);
    EXPECT_EQ(result, 0) << "the plug-in did not decode the file";
    if (result != 0) return bitmap;
    const PictureBlocks blocks = TakePictureBlocks(info, pixels);
    std::memcpy(&bitmap.header, blocks.info.data(), sizeof bitmap.header);
    const std::size_t colourBytes = static_cast<std::size_t>(4 * ColourEntries(bitmap.header));
    // The colour table follows the 40-byte header, 4 bytes per entry.
    bitmap.colours.assign(blocks.info.begin() + 40, blocks.info.begin() + 40 + static_cast<long>(colourBytes));
    // Only stride times row count bytes are kept from the pixel block.
    const auto rowBytes = static_cast<long>(RowStride(bitmap.header) * RowCount(bitmap.header));
    bitmap.rows.assign(blocks.pixels.begin(), blocks.pixels.begin() + rowBytes);
    return bitmap;
}

Bytes UprightRgb(const Bitmap& bitmap) {
    const BitmapInfoHeader& h = bitmap.header;
    const std::int64_t rows = RowCount(h), stride = RowStride(h);
    Bytes rgb;
    for (std::int64_t y = 0; y < rows; ++y) {
        // A negative height means rows are stored top first; otherwise y counts from the bottom,
        // so y = 0 reads the last stored row.
        const std::uint8_t* row = bitmap.rows.data() + (h.biHeight < 0 ? y : rows - 1 - y) * stride;
        for (std::int32_t x = 0; x < h.biWidth; ++x) {
            if (h.biBitCount == 8) {
                const std::uint8_t* c = bitmap.colours.data() + 4 * row[x];
                // Table entries hold blue, green, red, so they are reversed; the 24-bit case below
                // does the same.
                rgb.insert(rgb.end(), {c[2], c[1], c[0]});
            } else if (h.biBitCount == 16) {
                // 16-bit pixels are little-endian, with red in bits 10 to 14, green in 5 to 9 and
                // blue in 0 to 4.
                const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
                rgb.insert(rgb.end(), {Widen(v >> 10 & 31), Widen(v >> 5 & 31), Widen(v & 31)});
            } else {
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            }
        }
    }
    return rgb;
}
