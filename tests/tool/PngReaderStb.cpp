/*
 * Reads a PNG with stb_image, asking for three channels per pixel. It then walks the file's chunks
 * itself, because the expanded pixels no longer show whether a palette was stored or how many
 * entries it had.
 */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

#include <algorithm>

#include "tests/tool/PngReader.h"
#include "tests/tool/TempFolder.h"

namespace {

std::uint32_t Be32(const std::vector<std::uint8_t>& file, std::size_t at) {
    return static_cast<std::uint32_t>(file[at]) << 24 | static_cast<std::uint32_t>(file[at + 1]) << 16 |
           static_cast<std::uint32_t>(file[at + 2]) << 8 | file[at + 3];
}

// stb's reader expands palettes on reading: whether the file has one, and its entries, come from
// the header's colour type and the PLTE chunk's length.
void ReadPaletteKind(const std::string& path, ReadPng* out) {
    const std::vector<std::uint8_t> file = ReadAll(path);
    // 33 bytes hold the 8-byte signature and the whole IHDR chunk, whose colour type sits at
    // offset 25.
    if (file.size() < 33) return;
    out->palette = file[25] == 3;
    // Each chunk takes its data length plus 12 bytes for its length, type and CRC.
    for (std::size_t at = 8; at + 8 <= file.size(); at += 12 + Be32(file, at)) {
        if (std::equal(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8, "PLTE")) {
            out->paletteEntries = static_cast<int>(Be32(file, at) / 3);
        }
    }
}

}  // namespace

ReadPng ReadPngFile(const std::string& path) {
    ReadPng out;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &out.width, &out.height, &channels, 3);
    if (pixels == nullptr) return out;
    out.rgb.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height * 3);
    stbi_image_free(pixels);
    // channels is the file's own count, not the 3 asked for, so grey or alpha images leave ok
    // false even though rgb is filled.
    out.ok = channels == 3;
    ReadPaletteKind(path, &out);
    return out;
}
