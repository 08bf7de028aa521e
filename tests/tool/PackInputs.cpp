/*
 * Builds the test pictures for `orvane pack`, each with the RGB it should show, worked out from
 * the same random palettes, indices and colours the file was written from. A seeded generator
 * makes every picture the same on each run, and most pictures are kW by kH. Indexed pictures go
 * through RandomPalette, RandomIndices and Applied. Direct-colour ones start from random or grid
 * colours and are packed into pixel values by a small function. Input fills the shared fields.
 * PackRefusals changes good pictures in one place each to make files the tool must turn down.
 */
#include "tests/tool/PackInputs.h"

#include "tests/tool/BmpFileWriter.h"
#include "tests/tool/PngFileWriter.h"

namespace {

// A small seeded linear congruential generator, so every picture comes out the same on each run.
class Random {
public:
    explicit Random(std::uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    std::uint32_t Next(std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits of the state are dropped before the modulo; range must not be 0.
        return (state >> 8) % range;
    }

private:
    std::uint32_t state;
};

constexpr int kW = 13;  // odd: rows need padding, nibbles and bits straddle bytes
constexpr int kH = 7;
// 13 × 7 = 91 pixels.
constexpr std::size_t kPixels = kW * kH;

// Repeats the top bits to fill 8 bits: Widen5(31) = 255, Widen5(16) = 132 and Widen6(63) = 255.
std::uint8_t Widen5(std::uint32_t v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }
std::uint8_t Widen6(std::uint32_t v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }

Bytes RandomPalette(int entries, std::uint32_t seed) {
    Random random(seed);
    Bytes palette;
    // Three random bytes per entry, read as red, green, blue by Applied.
    for (int i = 0; i < entries * 3; ++i) palette.push_back(static_cast<std::uint8_t>(random.Next(256)));
    return palette;
}

// Every index below entries appears (as far as the pixels go), the rest at random.
std::vector<std::uint32_t> RandomIndices(std::uint32_t entries, std::uint32_t seed) {
    Random random(seed);
    std::vector<std::uint32_t> indices(kPixels);
    // The first `entries` pixels take 0, 1, 2 and so on, so each index appears when entries is at
    // most 91; with 200 or 256 entries, only 0 to 90 do.
    for (std::size_t i = 0; i < kPixels; ++i) indices[i] = i < entries ? static_cast<std::uint32_t>(i) : random.Next(entries);
    // Runs, for the run-length coders.
    for (std::size_t i = 20; i < 30; ++i) indices[i] = indices[20];
    return indices;
}

Bytes Applied(const Bytes& palette, const std::vector<std::uint32_t>& indices) {
    Bytes rgb;
    // Every index must be below the palette's entry count.
    for (const std::uint32_t index : indices) rgb.insert(rgb.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
    return rgb;
}

Bytes RandomRgb(std::uint32_t seed) {
    Random random(seed);
    Bytes rgb(kPixels * 3);
    for (std::uint8_t& v : rgb) v = static_cast<std::uint8_t>(random.Next(256));
    return rgb;
}

// Multiplying by 257 repeats the byte in both halves: 0xAB becomes 0xABAB, the exact 16-bit form
// of an 8-bit value.
std::uint16_t Wide(std::uint8_t v) { return static_cast<std::uint16_t>(v * 257); }

PackInput Input(std::string name, Bytes file, Bytes rgb, int bits) {
    PackInput input;
    input.name = std::move(name);
    input.file = std::move(file);
    input.width = kW;
    input.height = kH;
    input.rgb = std::move(rgb);
    input.kmlzBits = bits;
    return input;
}

// PNG: samples from rgb (and alpha when given) at 8 or 16 bits.
PngContent RgbPng(const Bytes& rgb, int depth, bool alpha) {
    // Colour type 6 is RGB with alpha and 2 is RGB; the alpha is always fully opaque.
    PngContent content{kW, kH, alpha ? 6 : 2, depth, {}, {}, {}, false};
    for (std::size_t i = 0; i < kPixels; ++i) {
        for (int c = 0; c < 3; ++c) content.samples.push_back(depth == 16 ? Wide(rgb[3 * i + c]) : rgb[3 * i + c]);
        if (alpha) content.samples.push_back(depth == 16 ? 0xFFFF : 0xFF);
    }
    return content;
}

PackInput PalettePng(int depth, int entries, std::uint32_t seed) {
    const Bytes palette = RandomPalette(entries, seed);
    const std::vector<std::uint32_t> indices = RandomIndices(static_cast<std::uint32_t>(entries), seed);
    PngContent content{kW, kH, 3, depth, {}, palette, {}, false};
    content.samples.assign(indices.begin(), indices.end());
    return Input("palette" + std::to_string(depth) + ".png", PngFile(content), Applied(palette, indices), 8);
}

PackInput GreyPng(int depth, bool alpha) {
    // Up to 8 bits there are 2^depth grey levels; 16-bit greys still use 256 random levels.
    const std::uint32_t levels = depth == 16 ? 256 : 1u << depth;
    const std::vector<std::uint32_t> values = RandomIndices(levels, static_cast<std::uint32_t>(depth));
    // Colour type 4 is grey with alpha and 0 is grey.
    PngContent content{kW, kH, alpha ? 4 : 0, depth, {}, {}, {}, false};
    Bytes rgb;
    for (const std::uint32_t v : values) {
        // Smaller depths are scaled to 0..255: at depth 2 a step is 255 / 3 = 85, so 3 gives 255,
        // and at depth 1 the step is 255. At 16 bits v is already 0..255, and the stored sample is
        // Wide(v).
        const auto grey = static_cast<std::uint8_t>(depth == 16 ? v : v * (255 / (levels - 1)));
        rgb.insert(rgb.end(), {grey, grey, grey});
        content.samples.push_back(static_cast<std::uint16_t>(depth == 16 ? Wide(grey) : v));
        if (alpha) content.samples.push_back(depth == 16 ? 0xFFFF : 0xFF);
    }
    return Input(std::string(alpha ? "grey-alpha" : "grey") + std::to_string(depth) + ".png", PngFile(content), rgb, 8);
}

BmpContent BmpOf(std::uint32_t headerSize, std::int32_t height, std::uint16_t bits, std::uint32_t compression) {
    BmpContent content;
    content.headerSize = headerSize;
    content.width = kW;
    content.height = height;
    content.bits = bits;
    content.compression = compression;
    return content;
}

// BMP of indexed pixels.
PackInput IndexedBmp(const std::string& name, std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
                     int entries, std::int32_t height) {
    // The seeds depend on depth, header size and compression, so the BMP inputs differ: bmp8 gets
    // palette seed 8 × 7 + 40 = 96 and core8 gets 68.
    const Bytes palette = RandomPalette(entries, bits * 7u + headerSize);
    const std::vector<std::uint32_t> indices = RandomIndices(static_cast<std::uint32_t>(entries), bits + compression);
    BmpContent content = BmpOf(headerSize, height, bits, compression);
    content.palette = palette;
    // Stored rows follow the given height, so a negative height writes them top-down. The
    // run-length coders always get kH, and compression 2, BMP's RLE4, selects the 4-bit form.
    content.pixels = compression == 0 ? StoredRows(indices, kW, height, bits) : RunLengthCoded(indices, kW, kH, compression == 2);
    return Input(name, BmpFile(content), Applied(palette, indices), 8);
}

// BMP of direct colours: each pixel's value from its colour by `pack`.
template <typename Pack>
PackInput DirectBmp(const std::string& name, std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
                    std::array<std::uint32_t, 4> masks, std::int32_t height, const Bytes& rgb, int kmlzBits, Pack pack) {
    std::vector<std::uint32_t> values;
    // pack takes red, green, blue and returns the stored pixel value, which must fit the masks
    // given.
    for (std::size_t i = 0; i < kPixels; ++i) values.push_back(pack(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
    BmpContent content = BmpOf(headerSize, height, bits, compression);
    content.masks = masks;
    content.pixels = StoredRows(values, kW, height, bits);
    return Input(name, BmpFile(content), rgb, kmlzBits);
}

// Colours on the 5-5-5 (or, for green, 6-bit) grid, and the values that hold them.
Bytes GridRgb(std::uint32_t seed, bool sixGreen) {
    Random random(seed);
    Bytes rgb;
    for (std::size_t i = 0; i < kPixels; ++i) {
        // Each channel is a random grid level widened, so the 16-bit pictures hold these colours
        // exactly.
        rgb.push_back(Widen5(random.Next(32)));
        rgb.push_back(sixGreen ? Widen6(random.Next(64)) : Widen5(random.Next(32)));
        rgb.push_back(Widen5(random.Next(32)));
    }
    return rgb;
}

// Bgr puts red in bits 16 to 23, matching kMasks888; Opaque adds a full alpha byte.
std::uint32_t Bgr(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return static_cast<std::uint32_t>(r) << 16 | g << 8 | b; }
std::uint32_t Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return 0xFF000000u | Bgr(r, g, b); }
// Rgbx puts red in the low byte instead, matching kMasksRgbx.
std::uint32_t Rgbx(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return static_cast<std::uint32_t>(b) << 16 | g << 8 | r; }
// (255, 128, 0) gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
std::uint32_t Bits555(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; }
std::uint32_t Bits565(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; }

constexpr std::array<std::uint32_t, 4> kNoMasks{};
// Masks are in the order red, green, blue, alpha, as Bits555 and Bits565 place the channels;
// kNoMasks leaves all four zero.
constexpr std::array<std::uint32_t, 4> kMasks555{0x7C00, 0x03E0, 0x001F, 0};
constexpr std::array<std::uint32_t, 4> kMasks565{0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<std::uint32_t, 4> kMasks888{0xFF0000, 0xFF00, 0xFF, 0};
constexpr std::array<std::uint32_t, 4> kMasks8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
constexpr std::array<std::uint32_t, 4> kMasksRgbx{0xFF, 0xFF00, 0xFF0000, 0};

// RLE8 with a move: the bottom row starts two pixels in (the two skipped are index 0).
PackInput RunLengthWithMove() {
    const Bytes palette{10, 20, 30, 200, 100, 50, 0, 255, 0, 9, 9, 9};
    BmpContent content;
    content.width = 4;
    content.height = 2;
    content.bits = 8;
    content.compression = 1;
    content.palette = palette;
    content.pixels = {0, 2, 2, 0, 2, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 2, 0, 1};
    // The expected indices list the top row first, so the bottom row is the last four, starting
    // with the two skipped zeros.
    PackInput input = Input("rle8-move.bmp", BmpFile(content), Applied(palette, {2, 3, 1, 2, 0, 0, 1, 1}), 8);
    // Width and height are set again because Input always gives kW by kH.
    input.width = 4;
    input.height = 2;
    return input;
}

}  // namespace

std::vector<PackInput> PackInputs() {
    const Bytes rgb = RandomRgb(5);
    const Bytes grid = GridRgb(6, false);
    const Bytes grid565 = GridRgb(7, true);
    // KMLZ is expected to keep 16 bits for 5-5-5 grid colours and 24 for the 5-6-5 ones, whose
    // greens can fall between 5-5-5 levels; palettes and greys expect 8.
    std::vector<PackInput> inputs{
        PalettePng(1, 2, 1),
        PalettePng(2, 4, 2),
        PalettePng(4, 12, 3),
        PalettePng(8, 200, 4),
        GreyPng(1, false),
        GreyPng(2, false),
        GreyPng(4, false),
        GreyPng(8, false),
        GreyPng(16, false),
        GreyPng(8, true),
        GreyPng(16, true),
        Input("rgb8.png", PngFile(RgbPng(rgb, 8, false)), rgb, 24),
        Input("rgb16.png", PngFile(RgbPng(rgb, 16, false)), rgb, 24),
        Input("rgba8-opaque.png", PngFile(RgbPng(rgb, 8, true)), rgb, 24),
        Input("rgba16-opaque.png", PngFile(RgbPng(rgb, 16, true)), rgb, 24),
        IndexedBmp("bmp1.bmp", 40, 1, 0, 2, kH),
        IndexedBmp("bmp4.bmp", 40, 4, 0, 12, kH),
        IndexedBmp("bmp8.bmp", 40, 8, 0, 256, kH),
        IndexedBmp("bmp8-topdown.bmp", 40, 8, 0, 30, -kH),
        IndexedBmp("bmp4-topdown.bmp", 40, 4, 0, 16, -kH),
        IndexedBmp("rle8.bmp", 40, 8, 1, 40, kH),
        IndexedBmp("rle4.bmp", 40, 4, 2, 16, kH),
        IndexedBmp("core8.bmp", 12, 8, 0, 256, kH),
        IndexedBmp("core1.bmp", 12, 1, 0, 2, kH),
        IndexedBmp("v5-8.bmp", 124, 8, 0, 100, kH),
        RunLengthWithMove(),
        DirectBmp("bmp16.bmp", 40, 16, 0, kNoMasks, kH, grid, 16, Bits555),
        DirectBmp("bmp16-topdown.bmp", 40, 16, 0, kNoMasks, -kH, grid, 16, Bits555),
        DirectBmp("bmp24.bmp", 40, 24, 0, kNoMasks, kH, rgb, 24, Bgr),
        DirectBmp("bmp24-topdown.bmp", 40, 24, 0, kNoMasks, -kH, rgb, 24, Bgr),
        DirectBmp("bmp32.bmp", 40, 32, 0, kNoMasks, kH, rgb, 24, Bgr),
        DirectBmp("bmp32-opaque.bmp", 40, 32, 0, kNoMasks, kH, rgb, 24, Opaque),
        DirectBmp("bitfields555.bmp", 40, 16, 3, kMasks555, kH, grid, 16, Bits555),
        DirectBmp("bitfields565.bmp", 40, 16, 3, kMasks565, kH, grid565, 24, Bits565),
        DirectBmp("bitfields888.bmp", 40, 32, 3, kMasks888, -kH, rgb, 24, Bgr),
        DirectBmp("bitfields-rgbx.bmp", 40, 32, 3, kMasksRgbx, kH, rgb, 24, Rgbx),
        DirectBmp("v4-24.bmp", 108, 24, 0, kNoMasks, kH, rgb, 24, Bgr),
        DirectBmp("v4-565.bmp", 108, 16, 3, kMasks565, kH, grid565, 24, Bits565),
        DirectBmp("v5-8888-opaque.bmp", 124, 32, 3, kMasks8888, kH, rgb, 24, Opaque),
        DirectBmp("core24.bmp", 12, 24, 0, kNoMasks, kH, rgb, 24, Bgr),
    };
    // A palette whose transparent entry no pixel uses, and an RGB key colour that no pixel has.
    PngContent unusedClear{kW, kH, 3, 8, {}, RandomPalette(5, 9), {255, 255, 255, 255, 0}, false};
    // Only indices 0 to 3 are used, so palette entry 4, the transparent one in tRNS, never
    // appears.
    const std::vector<std::uint32_t> firstFour = RandomIndices(4, 9);
    unusedClear.samples.assign(firstFour.begin(), firstFour.end());
    // The palette is built again from the same seed, so it has the same colours.
    inputs.push_back(Input("palette-unused-clear.png", PngFile(unusedClear), Applied(RandomPalette(5, 9), firstFour), 8));
    PngContent keyUnused = RgbPng(GridRgb(8, false), 8, false);  // the grid never gives 1, 2, 3
    // For RGB, tRNS holds one 16-bit red, green and blue key, here 1, 2, 3.
    keyUnused.transparency = {0, 1, 0, 2, 0, 3};
    inputs.push_back(Input("rgb-key-unused.png", PngFile(keyUnused), GridRgb(8, false), 24));
    PngContent interlaced = RgbPng(rgb, 16, true);
    // Adam7 over 16-bit RGB with alpha.
    interlaced.interlaced = true;
    inputs.push_back(Input("interlaced.png", PngFile(interlaced), rgb, 24));
    // A 2-bit palette of 3 entries, interlaced.
    PngContent small{kW, kH, 3, 2, {}, RandomPalette(3, 11), {}, true};
    const std::vector<std::uint32_t> indices = RandomIndices(3, 11);
    small.samples.assign(indices.begin(), indices.end());
    inputs.push_back(Input("interlaced-palette.png", PngFile(small), Applied(RandomPalette(3, 11), indices), 8));
    return inputs;
}

PackInput ManyColoursPicture() {
    const Bytes rgb = RandomRgb(21);  // 91 random colours
    Bytes many;
    for (int copy = 0; copy < 4; ++copy) {
        // Each of the four copies shifts every byte by 7 per copy plus 0 to 2 by channel, wrapping
        // at 256, giving 364 pixels.
        for (std::size_t i = 0; i < rgb.size(); ++i) many.push_back(static_cast<std::uint8_t>(rgb[i] + copy * 7 + i % 3));
    }
    // A blank kW by kH RGB content supplies the header fields; its height and samples are then
    // replaced by the four copies, 13 × 28.
    PngContent content = RgbPng(Bytes(kPixels * 3), 8, false);
    content.height = kH * 4;
    content.samples.assign(many.begin(), many.end());
    PackInput input = Input("many-colours.png", PngFile(content), many, 24);
    // The height is set again because Input gives kH.
    input.height = kH * 4;
    return input;
}

PackInput FiveFiveFivePicture() {
    const Bytes grid = GridRgb(22, false);
    return Input("on-grid.png", PngFile(RgbPng(grid, 8, false)), grid, 24);
}

std::vector<PackRefusalInput> PackRefusals() {
    const Bytes rgb = RandomRgb(30);
    PngContent clearPixel = RgbPng(rgb, 8, true);
    // Sample 4 × 17 + 3 is the alpha of pixel 17, which in 13-wide rows is x 4, y 1, as the reason
    // says; 254 is just short of opaque.
    clearPixel.samples[4 * 17 + 3] = 254;
    // tRNS {255, 0} makes palette entry 1 transparent, and RandomIndices(4, 31) puts index 1 at
    // pixel 1, so the entry is used.
    PngContent usedClear{kW, kH, 3, 8, {}, RandomPalette(4, 31), {255, 0}, false};
    const std::vector<std::uint32_t> indices = RandomIndices(4, 31);
    usedClear.samples.assign(indices.begin(), indices.end());
    PngContent keyUsed = RgbPng(rgb, 8, false);
    // The key is pixel 3's own colour, rgb[9] to rgb[11], each written as a 16-bit value with a
    // zero high byte.
    keyUsed.transparency = {0, rgb[9], 0, rgb[10], 0, rgb[11]};
    PngContent inexact = RgbPng(rgb, 16, false);
    // 1234 is not a multiple of 257 (the nearest are 1028 and 1285), so no 8-bit value widens to
    // it.
    inexact.samples[40] = 1234;
    std::vector<std::uint32_t> alphaValues(kPixels, 0xFF000000u);
    // Every pixel has alpha 0xFF except pixel 5, which has 0x80.
    alphaValues[5] = 0x80000000u;
    BmpContent halfAlpha{40, kW, kH, 32, 0, {}, {}, StoredRows(alphaValues, kW, kH, 32)};
    BmpContent v5Alpha{124, kW, kH, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {}, StoredRows(alphaValues, kW, kH, 32)};
    // 4-4-4 masks, which match neither 16-bit grid.
    BmpContent masks444{40, kW, kH, 16, 3, {0x0F00, 0x00F0, 0x000F, 0}, {}, StoredRows(std::vector<std::uint32_t>(kPixels, 7), kW, kH, 16)};
    const std::vector<std::uint32_t> few = RandomIndices(4, 32);
    BmpContent cutRle{40, kW, kH, 8, 1, {}, RandomPalette(4, 32), RunLengthCoded(few, kW, kH, false)};
    // Dropping the last five bytes cuts the run-length stream short.
    cutRle.pixels.resize(cutRle.pixels.size() - 5);
    // Compression 4 is BMP's JPEG form.
    BmpContent jpeg{40, kW, kH, 24, 4, {}, {}, Bytes(100, 0xD8)};
    Bytes os2v2 = BmpFile(BmpContent{40, kW, kH, 24, 0, {}, {}, StoredRows(std::vector<std::uint32_t>(kPixels, 1), kW, kH, 24)});
    // Byte 14 is the header-size field right after the 14-byte file header; setting it to 64 and
    // inserting 24 zero bytes after the 40-byte header makes a 64-byte header.
    os2v2[14] = 64;
    os2v2.insert(os2v2.begin() + 54, 24, 0);
    std::vector<std::uint32_t> beyond = few;
    // Index 9 lies past the 4-entry table.
    beyond[12] = 9;
    BmpContent pastTable{40, kW, kH, 8, 0, {}, RandomPalette(4, 33), StoredRows(beyond, kW, kH, 8)};
    Bytes brokenPng = PngFile(RgbPng(rgb, 8, false));
    // Thirty bytes is more than the 12-byte IEND and IDAT's 4-byte CRC, so this cuts into IDAT's
    // data.
    brokenPng.resize(brokenPng.size() - 30);
    // many-colours asks for depth 8 and off-grid for depth 16, each a depth the picture's colours
    // cannot take; each reason only needs to appear within the message.
    return {
        {"clear-pixel.png", PngFile(clearPixel), 0, "transparent (pixel 4, 1 from the top left"},
        {"used-clear-entry.png", PngFile(usedClear), 0, "transparent"},
        {"key-colour-used.png", PngFile(keyUsed), 0, "transparent (pixel 3, 0 from the top left"},
        {"inexact16.png", PngFile(inexact), 0, "the value 1234, which is no 8-bit value"},
        {"half-alpha.bmp", BmpFile(halfAlpha), 0, "transparent (pixel 5, 0 from the top left"},
        {"v5-alpha.bmp", BmpFile(v5Alpha), 0, "neither GP nor KMLZ holds transparency"},
        {"masks444.bmp", BmpFile(masks444), 0, "are not 5-5-5 or 5-6-5"},
        {"cut-rle.bmp", BmpFile(cutRle), 0, "run-length data"},
        {"jpeg.bmp", BmpFile(jpeg), 0, "JPEG data"},
        {"os2v2.bmp", os2v2, 0, "64-byte OS/2 version 2 header"},
        {"past-table.bmp", BmpFile(pastTable), 0, "uses colour 9 of a 4-entry colour table"},
        {"broken.png", brokenPng, 0, "broken PNG file"},
        {"text.bmp", Bytes(60, 't'), 0, "not a BMP file"},
        {"many-colours.png", ManyColoursPicture().file, 8, "more than 256 colours"},
        {"off-grid.png", PngFile(RgbPng(rgb, 8, false)), 16, "is off the 5-5-5 grid"},
    };
}

PackInput PackInputNamed(const std::string& name) {
    // The whole list is built on every call, and the match is returned by value; an unknown name
    // gives a default PackInput with an empty name and file.
    for (PackInput& input : PackInputs()) {
        if (input.name == name) return input;
    }
    return {};
}
