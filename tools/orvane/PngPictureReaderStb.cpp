// The PNG reader on stb's image reader, for the Windows build: stb expands every picture to RGBA
// (palettes and tRNS applied, low-depth grey scaled), read here at 16 bits a channel. What the
// picture was comes from the PNG header, and a palette picture's palette from its PLTE chunk,
// both read here; its indices are then found by colour (the first entry of each colour).
#include <algorithm>
#include <climits>
#include <string>

#include "tools/encoders/BitmapError.h"
#include "tools/encoders/PngPixels.h"
#include "tools/orvane/PngPictureReader.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t Be32(const Bytes& file, std::size_t at) {
    return static_cast<std::uint32_t>(file[at]) << 24 | static_cast<std::uint32_t>(file[at + 1]) << 16 |
           static_cast<std::uint32_t>(file[at + 2]) << 8 | file[at + 3];
}

bool ChunkIs(const Bytes& file, std::size_t at, const char* type) {
    return file[at + 4] == type[0] && file[at + 5] == type[1] && file[at + 6] == type[2] && file[at + 7] == type[3];
}

// The header fields and the PLTE entries, walking the chunks up to the first IDAT.
void ReadChunks(const Bytes& file, PngPixels& out) {
    std::size_t at = kSignatureSize;
    if (file.size() < at + 8 + 13 || !ChunkIs(file, at, "IHDR")) throw BitmapError("broken PNG file: no IHDR chunk");
    out.width = static_cast<std::int32_t>(std::min<std::uint32_t>(Be32(file, at + 8), INT32_MAX));
    out.height = static_cast<std::int32_t>(std::min<std::uint32_t>(Be32(file, at + 12), INT32_MAX));
    out.bitDepth = file[at + 16];
    out.colourType = file[at + 17];
    while (at + 8 <= file.size() && !ChunkIs(file, at, "IDAT")) {
        const std::uint32_t length = Be32(file, at);
        if (length > file.size() - at - 8) break;  // stb reports the broken chunk
        if (ChunkIs(file, at, "PLTE")) out.palette.assign(file.begin() + static_cast<long>(at + 8),
                                                          file.begin() + static_cast<long>(at + 8 + length / 3 * 3));
        at += 12 + static_cast<std::size_t>(length);
    }
}

}  // namespace

SourcePicture ReadPngPicture(const Bytes& file) {
    PngPixels pixels;
    ReadChunks(file, pixels);
    CheckPictureSize(pixels.width, pixels.height);
    if (file.size() > INT_MAX) throw BitmapError("the PNG file is too large");
    int width = 0, height = 0, channels = 0;
    stbi_us* rgba = stbi_load_16_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
    if (rgba == nullptr) throw BitmapError(std::string("broken PNG file: ") + stbi_failure_reason());
    pixels.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(rgba);
    if (width != pixels.width || height != pixels.height) throw BitmapError("broken PNG file: its size is unclear");
    if (pixels.colourType == kPngPalette && pixels.palette.empty()) throw BitmapError("the PNG palette picture has no palette");
    return PictureFromPngPixels(pixels);
}
