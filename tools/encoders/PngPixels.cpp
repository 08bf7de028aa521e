/*
 * Turns the library's 16-bit RGBA pixels into a SourcePicture, after refusing any pixel that is
 * not fully opaque or that has a channel which is not an 8-bit value times 257. Palette pictures
 * become indexed, using the library's indices when it kept them and otherwise looking each colour
 * up in the palette. Grey pictures, with or without alpha, become indexed into a table of their
 * levels, and all others become 8-bit RGB with alpha dropped. Rows stay top row first and
 * storedTopDown stays false, so the packed bitmap is written bottom-up.
 */
#include "tools/encoders/PngPixels.h"

#include <string>
#include <unordered_map>

#include "tools/encoders/BitmapError.h"

namespace {

constexpr std::uint16_t kOpaque = 0xFFFF;
constexpr std::uint16_t kExact8 = 257;  // an 8-bit value v widened to 16 bits is v x 257

void CheckOpaqueAndNarrow(const PngPixels& png) {
    for (std::size_t i = 0; i < png.rgba.size(); i += 4) {
        const std::size_t pixel = i / 4;
        if (png.rgba[i + 3] != kOpaque) throw BitmapError(TransparencyReason(pixel % png.width, pixel / png.width));
        for (std::size_t c = 0; c < 3; ++c) {
            // 0x8080 is 128 x 257 and passes; 0x8081 leaves a remainder and is refused.
            if (png.rgba[i + c] % kExact8 != 0) {
                throw BitmapError("the PNG file has 16-bit channels and pixel " + std::to_string(pixel % png.width) + ", " +
                                  std::to_string(pixel / png.width) + " has the value " + std::to_string(png.rgba[i + c]) +
                                  ", which is no 8-bit value (v x 257); GP and KMLZ hold 8 bits a channel");
            }
        }
    }
}

// Exact once the check above has passed: 0xFFFF gives 255 and 0x8080 gives 128.
std::uint8_t Narrow(std::uint16_t value) { return static_cast<std::uint8_t>(value / kExact8); }

void IndicesByColour(const PngPixels& png, SourcePicture& picture) {
    std::unordered_map<std::uint32_t, std::uint8_t> first;
    // Entries are visited last to first so that an earlier entry overwrites a later one of the
    // same colour: with red at entries 2 and 5, red maps to 2.
    for (std::size_t e = picture.palette.size() / 3; e-- > 0;) {
        const std::uint8_t* c = picture.palette.data() + 3 * e;
        first[static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2]] = static_cast<std::uint8_t>(e);
    }
    picture.indices.resize(png.rgba.size() / 4);
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        const std::uint32_t colour = static_cast<std::uint32_t>(Narrow(png.rgba[4 * i])) << 16 |
                                     static_cast<std::uint32_t>(Narrow(png.rgba[4 * i + 1])) << 8 | Narrow(png.rgba[4 * i + 2]);
        const auto found = first.find(colour);
        if (found == first.end()) throw BitmapError("a pixel of the palette picture has a colour that its palette lacks");
        picture.indices[i] = found->second;
    }
}

void GreyLevels(const PngPixels& png, SourcePicture& picture) {
    // There are 2^depth levels below 8 bits, else 256 (16-bit grey too, once narrowed), and step
    // spaces them evenly over 0-255: depth 2 gives 0, 85, 170 and 255.
    const int levels = png.bitDepth < 8 ? 1 << png.bitDepth : 256;
    const int step = 255 / (levels - 1);
    for (int level = 0; level < levels; ++level) {
        const auto grey = static_cast<std::uint8_t>(level * step);
        picture.palette.insert(picture.palette.end(), {grey, grey, grey});
    }
    picture.indices.resize(png.rgba.size() / 4);
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        // Only the red sample is read. A depth-2 pixel at level 2 arrives as 170 x 257, narrows to
        // 170 and divides by 85 back to index 2; at 8 bits and above step is 1 and the index is
        // the grey value.
        picture.indices[i] = static_cast<std::uint8_t>(Narrow(png.rgba[4 * i]) / step);
    }
}

}  // namespace

SourcePicture PictureFromPngPixels(const PngPixels& png) {
    CheckPictureSize(png.width, png.height);
    // Runs for every colour type, so the branches below can narrow without losing bits.
    CheckOpaqueAndNarrow(png);
    SourcePicture picture;
    picture.width = png.width;
    picture.height = png.height;
    if (png.colourType == kPngPalette) {
        picture.kind = SourcePicture::Kind::Indexed;
        picture.palette = png.palette;
        if (!png.indices.empty()) {
            picture.indices = png.indices;
        } else {
            IndicesByColour(png, picture);
        }
    } else if (png.colourType == kPngGrey || png.colourType == kPngGreyAlpha) {
        picture.kind = SourcePicture::Kind::Indexed;
        GreyLevels(png, picture);
    } else {
        picture.rgb.resize(png.rgba.size() / 4 * 3);
        // Each pixel's three colour samples are narrowed, and its alpha, already checked as
        // opaque, is skipped.
        for (std::size_t i = 0, o = 0; i < png.rgba.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c) picture.rgb[o++] = Narrow(png.rgba[i + c]);
        }
    }
    return picture;
}
