#include "decoders/UprightPicture.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A fixed block's handle is its address; hosts that lock blocks get the same address back.
const std::uint8_t* BlockBytes(HLOCAL block) { return static_cast<const std::uint8_t*>(block); }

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
    return {};
}

}  // namespace

UprightPicture UprightPicture::FromBlocks(HLOCAL infoBlock, HLOCAL pixelBlock, std::string* error) {
    UprightPicture picture;
    picture.pixels.reset(pixelBlock);
    const std::unique_ptr<void, BlockFree> info(infoBlock);
    const auto fail = [&](std::string reason) {
        *error = std::move(reason);
        return UprightPicture();
    };

    const std::size_t infoSize = infoBlock != nullptr ? LocalSize(infoBlock) : 0;
    if (infoSize < sizeof picture.header) return fail("the information block is too small for a bitmap header");
    std::memcpy(&picture.header, BlockBytes(infoBlock), sizeof picture.header);
    const BitmapInfoHeader& h = picture.header;
    std::string problem = HeaderProblem(h);
    if (!problem.empty()) return fail(std::move(problem));

    // The colour table follows the header; a table cut short by the block's end reads as black.
    if (h.biBitCount == 8) {
        picture.colourCount = h.biClrUsed != 0 ? static_cast<std::int32_t>(h.biClrUsed) : 256;
        const std::size_t wanted = 4 * static_cast<std::size_t>(picture.colourCount);
        const std::size_t held = infoSize > h.biSize ? infoSize - h.biSize : 0;
        std::memcpy(picture.colours.data(), BlockBytes(infoBlock) + h.biSize, std::min(wanted, held));
    }

    const std::uint64_t bits = static_cast<std::uint64_t>(h.biWidth) * h.biBitCount;
    picture.stride = static_cast<std::size_t>((bits + 31) / 32 * 4);
    picture.bottomUp = h.biHeight > 0;
    picture.rows = h.biHeight > 0 ? h.biHeight : -h.biHeight;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(picture.stride) * static_cast<std::uint64_t>(picture.rows);
    const std::size_t pixelSize = pixelBlock != nullptr ? LocalSize(pixelBlock) : 0;
    if (pixelSize < rowBytes) {
        return fail("the pixel block holds " + std::to_string(pixelSize) + " bytes; the picture's rows need " +
                    std::to_string(rowBytes));
    }
    return picture;
}
