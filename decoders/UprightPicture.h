// A decoded picture as it is stored (its depth, its colour table, its rows in the stored pixel
// format: 8-bit indices, 16-bit 5-5-5 words, 24-bit blue-green-red), read top row first. It holds
// the pixel block that GetPicture hands over and reads the rows where they lie, bottom-up as the
// plug-in delivers them or top-down as another import filter may, so nothing is copied. On Windows
// the blocks are locked while they are read, as hosts do: another filter's may be movable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "decoders/BitmapInfoHeader.h"
#include "platform/Platform.h"

class UprightPicture {
public:
    // No picture: Empty() is true.
    UprightPicture() = default;

    // Takes over the two blocks that GetPicture hands over, and frees them with LocalFree whatever
    // happens (the information block at once: its header and colour table are copied). Gives an
    // empty picture, with the reason in *error, when the blocks do not hold a BI_RGB picture of 8,
    // 16 or 24 bits with at least one pixel and rows of at most 2 GB (the decoders' own limit), or
    // the pixel block is smaller than its rows.
    static UprightPicture FromBlocks(HLOCAL infoBlock, HLOCAL pixelBlock, std::string* error);

    bool Empty() const { return pixels == nullptr; }
    std::int32_t Width() const { return header.biWidth; }
    std::int32_t Height() const { return rows; }
    std::int32_t BitsPerPixel() const { return header.biBitCount; }
    // Bytes of a stored row, padding to four bytes included.
    std::size_t Stride() const { return stride; }
    // The y-th row from the top, Stride() bytes in the stored pixel format.
    const std::uint8_t* Row(std::int32_t y) const {
        const std::int32_t stored = bottomUp ? rows - 1 - y : y;
        return rowsStart + stride * static_cast<std::size_t>(stored);
    }

    // 8-bit pictures: the colour table's entries (biClrUsed, or 256 when that is 0), and the table
    // as 256 entries of blue, green, red, 0, where those past the entries (and those the block did
    // not hold) are black. 16- and 24-bit pictures have no entries.
    std::int32_t ColourCount() const { return colourCount; }
    const std::uint8_t* ColourTable() const { return colours.data(); }
    // 8-bit pictures: the entries a palette needs so that every pixel's index falls inside it: the
    // colour table's, and black ones up to the highest index the rows use (hosts that look up a
    // palette may show an index past it as transparent, where ours are black). Reads every row.
    std::int32_t PaletteEntries() const;

    // The BITMAPINFOHEADER as handed over, for what the rows do not say (the resolution) and for
    // writing the picture as the plug-in delivered it.
    const BitmapInfoHeader& DeliveredHeader() const { return header; }

private:
    // Unlocks (on Windows) and frees a block that FromBlocks took over.
    struct BlockFree {
        void operator()(void* block) const;
    };

    BitmapInfoHeader header{};
    std::array<std::uint8_t, 4 * 256> colours{};
    std::int32_t colourCount = 0;
    std::unique_ptr<void, BlockFree> pixels;
    const std::uint8_t* rowsStart = nullptr;  // the pixel block's memory, locked
    std::size_t stride = 0;
    std::int32_t rows = 0;
    bool bottomUp = true;
};
