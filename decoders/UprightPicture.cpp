#include "decoders/UprightPicture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "decoders/PixelLayout.h"

namespace {

// A block's memory. Our plug-in's blocks are fixed, and a fixed block's handle is its address, but
// another filter may hand over movable ones: on Windows the block is locked, as hosts do, for as
// long as it is read (LocalLock of a fixed block gives its address back). Natively every block is
// fixed.
const std::uint8_t* LockBlock(HLOCAL block) {
#ifdef _WIN32
    return static_cast<const std::uint8_t*>(LocalLock(block));
#else
    return static_cast<const std::uint8_t*>(block);
#endif
}

// Why the header cannot be read as a picture, or nothing when it can.
std::string HeaderProblem(const BitmapInfoHeader& h) {
    if (h.biSize < kBitmapInfoHeaderSize || h.biPlanes != 1 || h.biCompression != kBiRgb) {
        return "the picture is not in an uncompressed bitmap layout";
    }
    if (h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24) {
        return "the picture has " + std::to_string(h.biBitCount) + " bits per pixel; 8, 16 and 24 are read";
    }
    if (h.biBitCount == 8 && h.biClrUsed > 256) {
        return "the 8-bit picture declares " + std::to_string(h.biClrUsed) + " colours";
    }
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN) {
        return "the picture has no pixels (width " + std::to_string(h.biWidth) + ", height " +
               std::to_string(h.biHeight) + ")";
    }
    PixelLayout layout;
    if (!ComputePixelLayout(h.biWidth, h.biHeight, h.biBitCount, &layout)) {
        return "the picture's rows would take more than 2 GB (width " + std::to_string(h.biWidth) + ", height " +
               std::to_string(h.biHeight) + ")";
    }
    return {};
}

}  // namespace

void UprightPicture::BlockFree::operator()(void* block) const {
#ifdef _WIN32
    LocalUnlock(block);
#endif
    LocalFree(block);
}

UprightPicture UprightPicture::FromBlocks(HLOCAL infoBlock, HLOCAL pixelBlock, std::string* error) {
    UprightPicture picture;
    const std::uint8_t* const pixelBytes = pixelBlock != nullptr ? LockBlock(pixelBlock) : nullptr;
    picture.pixels.reset(pixelBlock);
    const std::unique_ptr<void, BlockFree> info(infoBlock);
    const std::uint8_t* const infoBytes = infoBlock != nullptr ? LockBlock(infoBlock) : nullptr;
    const auto fail = [&](std::string reason) {
        *error = std::move(reason);
        return UprightPicture();
    };

    const std::size_t infoSize = infoBytes != nullptr ? LocalSize(infoBlock) : 0;
    if (infoSize < sizeof picture.header) return fail("the information block is too small for a bitmap header");
    std::memcpy(&picture.header, infoBytes, sizeof picture.header);
    const BitmapInfoHeader& h = picture.header;
    std::string problem = HeaderProblem(h);
    if (!problem.empty()) return fail(std::move(problem));

    // The colour table follows the header; a table cut short by the block's end reads as black.
    if (h.biBitCount == 8) {
        picture.colourCount = h.biClrUsed != 0 ? static_cast<std::int32_t>(h.biClrUsed) : 256;
        const std::size_t wanted = 4 * static_cast<std::size_t>(picture.colourCount);
        const std::size_t held = infoSize > h.biSize ? infoSize - h.biSize : 0;
        std::memcpy(picture.colours.data(), infoBytes + h.biSize, std::min(wanted, held));
    }

    // Rows of at most 2 GB (HeaderProblem): their sizes fit a size_t on every build.
    PixelLayout layout;
    ComputePixelLayout(h.biWidth, h.biHeight, h.biBitCount, &layout);
    picture.stride = static_cast<std::size_t>(layout.stride);
    picture.rows = layout.rows;
    picture.bottomUp = !layout.topDown;
    const std::size_t rowBytes = static_cast<std::size_t>(layout.rowBytes);
    const std::size_t pixelSize = pixelBytes != nullptr ? LocalSize(pixelBlock) : 0;
    if (pixelSize < rowBytes) {
        return fail("the pixel block holds " + std::to_string(pixelSize) + " bytes; the picture's rows need " +
                    std::to_string(rowBytes));
    }
    picture.rowsStart = pixelBytes;
    return picture;
}

std::int32_t UprightPicture::PaletteEntries() const {
    if (BitsPerPixel() != 8) return 0;
    std::uint8_t highest = 0;
    for (std::int32_t y = 0; y < rows && highest < 255; ++y) {
        const std::uint8_t* row = Row(y);
        highest = std::max(highest, *std::max_element(row, row + Width()));
    }
    return std::max(colourCount, highest + 1);
}
