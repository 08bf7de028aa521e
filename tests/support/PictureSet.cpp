#include "tests/support/PictureSet.h"

#include <climits>
#include <cstring>

namespace {

using Expect = SetPicture::Expect;

// A picture of the given kind whose pixels follow a pattern; 8-bit ones with a colour table of
// tableEntries entries (biClrUsed = colours).
Bytes KmlzPicture(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t colours,
                  std::size_t tableEntries, std::uint32_t seed) {
    BitmapInfoHeader h = MakeHeader(width, height, bits);
    h.biClrUsed = colours;
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    return KmlzOf(BitmapFile(h, PatternBytes(4 * tableEntries, seed),
                             PatternBytes(static_cast<std::size_t>(StrideOf(width, bits)) * rows, seed + 1)));
}

Bytes GpPicture(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    return GpFile(MakeHeader(width, height, 24),
                  GpLiteralPackets(PatternBytes(static_cast<std::size_t>(StrideOf(width, 24)) * rows, seed)));
}

Bytes WithHeader(Bytes file, std::size_t headerAt, void (*change)(BitmapInfoHeader&)) {
    BitmapInfoHeader h;
    std::memcpy(&h, file.data() + headerAt, sizeof h);
    change(h);
    std::memcpy(file.data() + headerAt, &h, sizeof h);
    return file;
}

// A 4 x 4 8-bit KMLZ picture whose header is changed.
Bytes KmlzWithHeader(void (*change)(BitmapInfoHeader&)) {
    BitmapInfoHeader h = MakeHeader(4, 4, 8);
    change(h);
    return KmlzOf(BitmapFile(h, PatternBytes(1024, 1), PatternBytes(64, 2)));
}

Bytes Cut(const Bytes& file, std::size_t size) { return Bytes(file.begin(), file.begin() + static_cast<long>(size)); }

}  // namespace

const char* ExpectName(SetPicture::Expect expect) {
    switch (expect) {
    case Expect::Picture:
        return "picture";
    case Expect::NotOurs:
        return "notours";
    case Expect::Damaged:
        return "damaged";
    case Expect::TooLarge:
        return "toolarge";
    }
    return "";
}

std::vector<SetPicture> PictureSet() {
    std::vector<SetPicture> set = {
        // GP: literal rows of each padding, a run over the row ends, top-down rows, data that
        // ends inside the rows, a resolution in the header.
        {"gp-5x3.gpc", Expect::Picture, GpPicture(5, 3, 1)},
        {"gp-4x2-run.gpc", Expect::Picture, GpFile(MakeHeader(4, 2, 24), Bytes{0x0F, 0x10, 0x80, 0xF0})},
        {"gp-7x4-topdown.gpc", Expect::Picture, GpPicture(7, -4, 2)},
        {"gp-1x1.gpc", Expect::Picture, GpFile(MakeHeader(1, 1, 24), Bytes{0x00, 0x20, 0x40, 0x60})},
        {"gp-33x9-short.gpc", Expect::Picture, Cut(GpPicture(33, 9, 3), 42 + 300)},
        {"gp-300x2-runs.gpc", Expect::Picture,
         GpFile(MakeHeader(300, 2, 24), Concat({Bytes{0xFF, 1, 2, 3, 0xFF, 200, 100, 50, 0xFF, 9, 9, 9},
                                                GpLiteralPackets(PatternBytes(StrideOf(300, 24) * 2 - 3 * 384, 4))}))},
        // KMLZ: each depth; colour tables of 256 entries, of fewer, cut short; indices past the
        // table; top-down rows; an LZSS reference; rows that end early.
        {"kmlz-24-3x2.bmp", Expect::Picture, KmlzPicture(3, 2, 24, 0, 0, 10)},
        {"kmlz-24-6x5-topdown.bmp", Expect::Picture, KmlzPicture(6, -5, 24, 0, 0, 11)},
        {"kmlz-16-5x3.bmp", Expect::Picture, KmlzPicture(5, 3, 16, 0, 0, 12)},
        {"kmlz-16-7x2-topdown.bmp", Expect::Picture, KmlzPicture(7, -2, 16, 8, 0, 13)},
        {"kmlz-8-9x4.bmp", Expect::Picture, KmlzPicture(9, 4, 8, 0, 256, 14)},
        {"kmlz-8-13x3-16colours.bmp", Expect::Picture, KmlzPicture(13, 3, 8, 16, 16, 15)},
        {"kmlz-8-6x6-topdown.bmp", Expect::Picture, KmlzPicture(6, -6, 8, 0, 256, 16)},
        {"kmlz-8-10x3-short-table.bmp", Expect::Picture, Cut(KmlzPicture(10, 3, 8, 0, 256, 17), 33 + 61 + 300)},
        {"kmlz-24-11x7-short.bmp", Expect::Picture, Cut(KmlzPicture(11, 7, 24, 0, 0, 18), 33 + 61 + 120)},
    };
    // Two colours, and pixels that index past them: those are black.
    {
        BitmapInfoHeader h = MakeHeader(4, 2, 8);
        h.biClrUsed = 2;
        set.push_back({"kmlz-8-4x2-past-table.bmp", Expect::Picture,
                       KmlzOf(BitmapFile(h, Bytes{0, 0, 255, 0, 255, 0, 0, 0}, Bytes{0, 1, 2, 255, 1, 0, 7, 1}))});
    }
    // A row of 20 bytes 0x61: two literals, then one 18-byte reference to the byte just written.
    {
        BitmapInfoHeader h = MakeHeader(19, 1, 8);
        h.biClrUsed = 2;
        const Bytes prefix = Concat({BitmapFile(h, PatternBytes(8, 3), Bytes{}), Bytes{0x61, 0x61}});
        set.push_back({"kmlz-8-19x1-reference.bmp", Expect::Picture,
                       KmlzFile(static_cast<std::int32_t>(prefix.size()) + 18,
                                Concat({LiteralLzss(prefix), Bytes{0x00, 0x2D, 0x0F}}))});
    }
    {
        BitmapInfoHeader h = MakeHeader(3, 3, 24);
        h.biXPelsPerMeter = 2835;  // 72 dots per inch
        h.biYPelsPerMeter = 5669;  // 144
        set.push_back({"gp-3x3-72x144dpi.gpc", Expect::Picture,
                       GpFile(h, GpLiteralPackets(PatternBytes(StrideOf(3, 24) * 3, 5)))});
        set.push_back({"kmlz-24-3x3-72x144dpi.bmp", Expect::Picture,
                       KmlzOf(BitmapFile(h, Bytes{}, PatternBytes(StrideOf(3, 24) * 3, 6)))});
    }

    // Other files, among them ones that start like ours.
    set.push_back({"empty.gpc", Expect::NotOurs, Bytes{}});
    set.push_back({"licence.gpc", Expect::NotOurs, Concat({Bytes{'G', 'P', 'L', ' ', 'v', '3'}, PatternBytes(80, 7)})});
    set.push_back({"plain.bmp", Expect::NotOurs, BitmapFile(MakeHeader(2, 2, 24), Bytes{}, Bytes(16, 0x7F))});
    set.push_back({"noise.bin", Expect::NotOurs, PatternBytes(3000, 8)});
    set.push_back({"kmlz-lowercase.bmp", Expect::NotOurs, Concat({Bytes{'k', 'M', 'L', 'Z'}, PatternBytes(200, 9)})});
    // Ours by the signature, but cut short in the header, or with a header not served.
    set.push_back({"gp-cut-header.gpc", Expect::Damaged, Cut(GpPicture(4, 4, 1), 20)});
    set.push_back({"kmlz-magic-only.bmp", Expect::Damaged, Bytes{'K', 'M', 'L', 'Z'}});
    set.push_back({"kmlz-cut-header.bmp", Expect::Damaged, Cut(KmlzPicture(4, 4, 24, 0, 0, 1), 33 + 30)});
    set.push_back({"gp-32bit.gpc", Expect::Damaged,
                   WithHeader(GpPicture(4, 4, 1), 2, [](BitmapInfoHeader& h) { h.biBitCount = 32; })});
    set.push_back({"gp-colour-count.gpc", Expect::Damaged,
                   WithHeader(GpPicture(4, 4, 1), 2, [](BitmapInfoHeader& h) { h.biClrUsed = 1; })});
    set.push_back({"gp-negative-width.gpc", Expect::Damaged,
                   WithHeader(GpPicture(4, 4, 1), 2, [](BitmapInfoHeader& h) { h.biWidth = -4; })});
    set.push_back({"gp-no-pixels.gpc", Expect::Damaged, GpFile(MakeHeader(0, 5, 24), Bytes{0x01, 1, 2, 3})});
    set.push_back({"kmlz-32bit.bmp", Expect::Damaged, KmlzWithHeader([](BitmapInfoHeader& h) { h.biBitCount = 32; })});
    set.push_back({"kmlz-4bit.bmp", Expect::Damaged, KmlzWithHeader([](BitmapInfoHeader& h) { h.biBitCount = 4; })});
    set.push_back({"kmlz-rle8.bmp", Expect::Damaged, KmlzWithHeader([](BitmapInfoHeader& h) { h.biCompression = 1; })});
    set.push_back({"kmlz-v5-header.bmp", Expect::Damaged, KmlzWithHeader([](BitmapInfoHeader& h) { h.biSize = 124; })});
    set.push_back({"kmlz-257-colours.bmp", Expect::Damaged, KmlzWithHeader([](BitmapInfoHeader& h) { h.biClrUsed = 257; })});
    set.push_back({"kmlz-no-pixels.bmp", Expect::Damaged, KmlzPicture(6, 0, 24, 0, 0, 3)});
    set.push_back({"kmlz-declared-size-too-small.bmp", Expect::Damaged,
                   KmlzFile(50, LiteralLzss(BitmapFile(MakeHeader(4, 4, 24), Bytes{}, PatternBytes(64, 1))))});
    // Sizes whose rows would take more than 2 GB, over a few bytes of data.
    set.push_back({"gp-60000x60000.gpc", Expect::TooLarge, GpFile(MakeHeader(60000, 60000, 24), Bytes{0x7F, 1, 2, 3})});
    set.push_back({"kmlz-8-2147483647x2.bmp", Expect::TooLarge,
                   KmlzWithHeader([](BitmapInfoHeader& h) { h.biWidth = INT_MAX, h.biHeight = 2; })});
    set.push_back({"kmlz-24-1x-700000000-topdown.bmp", Expect::TooLarge,
                   KmlzOf(BitmapFile(MakeHeader(1, -700000000, 24), Bytes{}, PatternBytes(48, 2)))});
    return set;
}
