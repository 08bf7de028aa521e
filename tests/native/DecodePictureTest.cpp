// The entry point from a file's bytes to an upright picture, against the plug-in's own exports: the
// same pictures, the same pixels, and every refusal reported with its kind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "decoders/DecodePicture.h"
#include "decoders/PixelExpander.h"
#include "platform/PlatformSeams.h"
#include "plugin/Exports.h"
#include "tests/support/PictureSet.h"
#include "tools/PictureBlocks.h"

namespace {

// Holds what GetPicture handed over: result starts at -99 so a call that never ran can't pass for
// success (0); info and pixels stay empty unless the result was 0.
struct Delivered {
    int result = -99;
    BitmapInfoHeader header{};
    Bytes info, pixels;
};

// Decodes from memory (flag 1, with the data's address as the name and its size as the length),
// takes the two blocks, and reads the 40-byte bitmap header from the front of the info block.
Delivered ThroughExports(const Bytes& file) {
    Delivered out;
    HLOCAL info = nullptr, pixels = nullptr;
    out.result = GetPicture(reinterpret_cast<LPCSTR>(file.data()), static_cast<std::int32_t>(file.size()), 1, &info,
                            &pixels, nullptr, 0);
    // On a refusal nothing was handed over, so there is nothing to take and the header stays
    // zeroed.
    if (out.result != 0) return out;
    PictureBlocks blocks = TakePictureBlocks(info, pixels);
    out.info = std::move(blocks.info);
    out.pixels = std::move(blocks.pixels);
    std::memcpy(&out.header, out.info.data(), sizeof out.header);
    return out;
}

// Widens a 5-bit channel to 8 bits by repeating its top three bits below it: for v = 1, 8 | 0 = 8;
// for v = 4, 32 | 1 = 33; for v = 31, 248 | 7 = 255.
std::uint8_t Widen(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

// Red, green, blue of each pixel of the delivered blocks, top row first, worked out here.
Bytes ReferenceRgb(const Delivered& d) {
    // Works only from the delivered blocks, so it checks the expander against the exports' own
    // output and not against the decoder under test.
    const BitmapInfoHeader& h = d.header;
    const std::size_t stride = static_cast<std::size_t>(StrideOf(h.biWidth, h.biBitCount));
    const std::uint32_t colours = h.biClrUsed != 0 ? h.biClrUsed : 256;
    Bytes rgb;
    for (std::int32_t y = 0; y < h.biHeight; ++y) {
        // The delivered rows are bottom-up, so top row y sits at stored row height − 1 − y; with
        // height 3, y = 0 reads stored row 2.
        const std::uint8_t* row = d.pixels.data() + stride * static_cast<std::size_t>(h.biHeight - 1 - y);
        for (std::int32_t x = 0; x < h.biWidth; ++x) {
            if (h.biBitCount == 8) {
                // The colour table follows the 40-byte header, in 4-byte entries stored blue,
                // green, red.
                const std::uint8_t* c = d.info.data() + 40 + 4 * row[x];
                if (row[x] < colours) {
                    rgb.insert(rgb.end(), {c[2], c[1], c[0]});
                } else {
                    rgb.insert(rgb.end(), {0, 0, 0});
                }
            } else if (h.biBitCount == 16) {
                // A little-endian 16-bit pixel holds red in bits 10–14, green in 5–9 and blue in
                // 0–4.
                const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
                rgb.insert(rgb.end(), {Widen(v >> 10 & 31), Widen(v >> 5 & 31), Widen(v & 31)});
            } else {
                // 24-bit pixels are stored blue, green, red, so they are swapped into red, green,
                // blue order.
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            }
        }
    }
    return rgb;
}

Bytes Expanded(const UprightPicture& picture, ExpandedFormat format) {
    // Sizes the buffer as RowBytes × Height and expands every row in one call, with rows packed at
    // RowBytes apart and no padding between them.
    const PixelExpander expander(picture, format);
    Bytes out(expander.RowBytes() * static_cast<std::size_t>(picture.Height()));
    expander.ExpandRows(out.data(), expander.RowBytes());
    return out;
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<SetPicture> SetAndSamples() {
    std::vector<SetPicture> pictures = PictureSet();
    // Every file in the samples directory is expected to decode. Only the built set carries
    // refusals.
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_SAMPLES_DIR)) {
        pictures.push_back({entry.path().filename().string(), SetPicture::Expect::Picture, ReadAll(entry.path())});
    }
    return pictures;
}

PictureError ErrorFor(SetPicture::Expect expect) {
    switch (expect) {
    case SetPicture::Expect::Picture:
        return PictureError::None;
    case SetPicture::Expect::NotOurs:
        return PictureError::NotRecognised;
    case SetPicture::Expect::Damaged:
        return PictureError::Damaged;
    case SetPicture::Expect::TooLarge:
        return PictureError::TooLarge;
    }
    // Reached only by a value outside the four enumerators.
    return PictureError::None;
}

class DecodePictureTest : public testing::Test {
protected:
    // Takes the counts after Reset, so TearDown fails any test that leaves a local block or an
    // object alive.
    void SetUp() override {
        seams::Reset();
        blocks = seams::LiveLocalBlocks();
        objects = seams::LiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(seams::LiveLocalBlocks(), blocks);
        EXPECT_EQ(seams::LiveObjects(), objects);
    }
    long blocks = 0, objects = 0;
};

TEST_F(DecodePictureTest, GivesThePicturesTheExportsDeliverTurnedUpright) {
    for (const SetPicture& p : SetAndSamples()) {
        if (p.expect != SetPicture::Expect::Picture) continue;
        SCOPED_TRACE(p.name);
        const Delivered d = ThroughExports(p.bytes);
        ASSERT_EQ(d.result, 0);
        const DecodedPicture got = DecodePicture(p.bytes.data(), p.bytes.size());
        ASSERT_EQ(got.error, PictureError::None) << got.message;
        EXPECT_TRUE(got.message.empty());
        // The format is chosen by the file's first byte: 'K' for KMLZ, anything else for GP.
        EXPECT_EQ(got.header.format, p.bytes[0] == 'K' ? PictureFormat::Kmlz : PictureFormat::Gpc);
        EXPECT_EQ(got.header.width, d.header.biWidth);
        EXPECT_EQ(got.header.height, d.header.biHeight);
        EXPECT_EQ(got.header.bitsPerPixel, d.header.biBitCount);
        EXPECT_EQ(got.header.xPelsPerMeter, d.header.biXPelsPerMeter);
        EXPECT_EQ(got.header.yPelsPerMeter, d.header.biYPelsPerMeter);

        const UprightPicture& picture = got.picture;
        ASSERT_FALSE(picture.Empty());
        ASSERT_EQ(picture.Width(), d.header.biWidth);
        ASSERT_EQ(picture.Height(), d.header.biHeight);
        const std::size_t stride = static_cast<std::size_t>(StrideOf(d.header.biWidth, d.header.biBitCount));
        ASSERT_EQ(picture.Stride(), stride);
        for (std::int32_t y = 0; y < picture.Height(); ++y) {
            // Row(y) counts from the top, while the delivered block is bottom-up, so each upright
            // row is compared with its mirrored stored row.
            const std::uint8_t* delivered = d.pixels.data() + stride * static_cast<std::size_t>(picture.Height() - 1 - y);
            ASSERT_EQ(std::memcmp(picture.Row(y), delivered, stride), 0) << "row " << y << " from the top";
        }
        // The upright picture keeps the exports' 40-byte header unchanged, including its sign of
        // height.
        EXPECT_EQ(std::memcmp(&picture.DeliveredHeader(), d.info.data(), 40), 0);

        const Bytes rgb = ReferenceRgb(d);
        EXPECT_EQ(Expanded(picture, ExpandedFormat::Rgb), rgb);
        Bytes rgba;
        // RGBA must be exactly the RGB bytes, each pixel followed by an opaque alpha of 255.
        for (std::size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        EXPECT_EQ(Expanded(picture, ExpandedFormat::Rgba), rgba);

        // The header alone tells the same, from the file's first bytes (at most the headers).
        const PictureProbe probe = ProbePicture(p.bytes.data(), std::min<std::size_t>(p.bytes.size(), 33 + 62));
        ASSERT_EQ(probe.error, PictureError::None) << probe.message;
        EXPECT_EQ(probe.header.format, got.header.format);
        EXPECT_EQ(probe.header.width, got.header.width);
        EXPECT_EQ(probe.header.height, got.header.height);
        EXPECT_EQ(probe.header.bitsPerPixel, got.header.bitsPerPixel);
    }
}

TEST_F(DecodePictureTest, TopDownPicturesSaySo) {
    for (const SetPicture& p : PictureSet()) {
        if (p.expect != SetPicture::Expect::Picture) continue;
        // The set marks top-down pictures only by "topdown" in their name.
        const bool topDown = p.name.find("topdown") != std::string::npos;
        EXPECT_EQ(ProbePicture(p.bytes.data(), p.bytes.size()).header.storedTopDown, topDown) << p.name;
    }
}

TEST_F(DecodePictureTest, RefusesWithTheKindAndAReason) {
    for (const SetPicture& p : SetAndSamples()) {
        if (p.expect == SetPicture::Expect::Picture) continue;
        SCOPED_TRACE(p.name);
        const PictureProbe probe = ProbePicture(p.bytes.data(), p.bytes.size());
        EXPECT_EQ(probe.error, ErrorFor(p.expect)) << probe.message;
        EXPECT_FALSE(probe.message.empty());
        if (p.expect != SetPicture::Expect::NotOurs) {
            // A picture refused as damaged or too large still reports its format: names beginning
            // with "kmlz" are KMLZ, all others GP.
            EXPECT_EQ(probe.header.format, p.name.rfind("kmlz", 0) == 0 ? PictureFormat::Kmlz : PictureFormat::Gpc);
        }
        const DecodedPicture got = DecodePicture(p.bytes.data(), p.bytes.size());
        EXPECT_EQ(got.error, probe.error);
        EXPECT_EQ(got.message, probe.message);
        EXPECT_TRUE(got.picture.Empty());
        // The call count is reset only in SetUp, so it adds up over the whole loop: no refused
        // picture in the set may allocate even once.
        EXPECT_EQ(seams::Calls(seams::Call::LocalAlloc), 0) << "nothing is allocated for a picture refused";
    }
}

TEST_F(DecodePictureTest, TheCallersLimitIsKept) {
    // 300 × 200 = 60000 pixels: a limit of 59999 must refuse, 60000 must pass, and 0 is expected
    // to refuse nothing.
    const Bytes file = GpFile(MakeHeader(300, 200, 24), Bytes{0x7F, 1, 2, 3});
    for (const std::uint64_t limit : {59999ull, 60000ull, 0ull}) {
        const PictureLimits limits{limit};
        const DecodedPicture got = DecodePicture(file.data(), file.size(), limits);
        EXPECT_EQ(got.error, limit == 59999 ? PictureError::TooLarge : PictureError::None) << limit;
        EXPECT_EQ(ProbePicture(file.data(), file.size(), limits).error, got.error);
    }
}

TEST_F(DecodePictureTest, FailedAllocationsAreOutOfMemoryAndFreeEverything) {
    const Bytes file = KmlzOf(BitmapFile(MakeHeader(5, 5, 8), PatternBytes(1024, 1), PatternBytes(40, 2)));
    // Each pair fails one allocation: the first, second or third object allocation, or the first
    // or second LocalAlloc. Whichever fails, the result must be OutOfMemory with an empty picture.
    for (const auto& [call, nth] : {std::pair{seams::Call::ObjectAlloc, 1L}, {seams::Call::ObjectAlloc, 2L},
                                    {seams::Call::ObjectAlloc, 3L}, {seams::Call::LocalAlloc, 1L},
                                    {seams::Call::LocalAlloc, 2L}}) {
        // Reset inside the loop makes each FailNth count from the start of this decode alone.
        seams::Reset();
        seams::FailNth(call, nth);
        const DecodedPicture got = DecodePicture(file.data(), file.size());
        EXPECT_EQ(got.error, PictureError::OutOfMemory) << static_cast<int>(call) << " " << nth;
        EXPECT_FALSE(got.message.empty());
        EXPECT_TRUE(got.picture.Empty());
    }
}

// Blocks as another import filter may hand them over.
HLOCAL Block(const Bytes& bytes) {
    HLOCAL block = LocalAlloc(LMEM_FIXED, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

TEST_F(DecodePictureTest, BlocksFromOtherFiltersAreCheckedAndAlwaysFreed) {
    const auto header = [](std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t colours) {
        BitmapInfoHeader b = MakeHeader(w, h, bits);
        b.biClrUsed = colours;
        // header builds the 40 header bytes with a chosen colour count. Each case then spoils one
        // thing the checks must catch.
        return HeaderBytes(b);
    };
    struct Case {
        const char* name;
        Bytes info, pixels;
        bool taken;
    } const cases[] = {
        {"no information block", {}, Bytes(64, 0), false},
        {"a header cut short", Bytes(39, 0), Bytes(64, 0), false},
        {"32 bits per pixel", header(2, 2, 32, 0), Bytes(64, 0), false},
        {"compressed rows", [&] { Bytes b = header(2, 2, 8, 0); b[16] = 1; return b; }(), Bytes(64, 0), false},
        {"257 colours", header(2, 2, 8, 257), Bytes(64, 0), false},
        {"no width", header(0, 2, 24, 0), Bytes(64, 0), false},
        {"no height", header(2, 0, 24, 0), Bytes(64, 0), false},
        {"fewer pixel bytes than rows", header(3, 2, 24, 0), Bytes(23, 0), false},
        // Rows of more than 2 GB (and, in a 32-bit program, a row size that would wrap around).
        {"rows beyond the decoders' limit", header(100000, 30000, 24, 0), Bytes(64, 0), false},
        {"a row of more than 4 GB", header(1431655766, 1, 24, 0), Bytes(64, 0), false},
        {"no pixel block", header(3, 2, 24, 0), {}, false},
        {"exactly the rows", header(3, 2, 24, 0), Bytes(24, 0), true},
        {"a colour table cut short by the block", Concat({header(2, 1, 8, 0), Bytes(8, 0x40)}), Bytes(4, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long live = seams::LiveLocalBlocks();
        std::string error;
        {
            const UprightPicture picture = UprightPicture::FromBlocks(c.info.empty() ? nullptr : Block(c.info),
                                                                      c.pixels.empty() ? nullptr : Block(c.pixels), &error);
            EXPECT_EQ(!picture.Empty(), c.taken);
            EXPECT_EQ(error.empty(), c.taken) << error;
            // A biClrUsed of 0 asks for 256 entries (1024 bytes), but the block holds only 8 bytes
            // of table after the header.
            if (c.taken && picture.BitsPerPixel() == 8) {
                // Entry 1 was in the block; entry 2 and on were not, and read as black.
                const std::uint8_t* table = picture.ColourTable();
                EXPECT_EQ(Bytes(table + 4, table + 8), Bytes(4, 0x40));
                EXPECT_EQ(Bytes(table + 8, table + 1024), Bytes(1016, 0));
            }
        }
        EXPECT_EQ(seams::LiveLocalBlocks(), live);
    }
}

// The expected count is the larger of the table size and the highest index used plus one: colours
// 2 with index 5 gives 6, colours 3 with index 255 gives 256, and 24-bit gives 0.
TEST_F(DecodePictureTest, PaletteEntriesReachTheHighestIndexTheRowsUse) {
    struct Case {
        std::uint16_t bits;
        std::uint32_t colours;
        Bytes row;
        std::int32_t entries;
    } const cases[] = {
        {8, 2, {0, 1, 5, 1}, 6},       // two colours, and black ones up to index 5
        {8, 8, {0, 1, 5, 1}, 8},       // the table reaches further than the rows
        {8, 0, {0, 0, 0, 0}, 256},     // biClrUsed 0: a full table
        {8, 3, {255, 0, 0, 0}, 256},
        {24, 0, Bytes(12, 9), 0},      // no palette at all
    };
    for (const Case& c : cases) {
        BitmapInfoHeader h = MakeHeader(4, 1, c.bits);
        h.biClrUsed = c.colours;
        std::string error;
        // The 1024-byte table is always present in full, so only biClrUsed and the row's indices
        // decide the count.
        const UprightPicture picture = UprightPicture::FromBlocks(Block(Concat({HeaderBytes(h), Bytes(1024, 0x30)})),
                                                                  Block(c.row), &error);
        ASSERT_FALSE(picture.Empty()) << error;
        EXPECT_EQ(picture.PaletteEntries(), c.entries) << c.bits << " bits, " << c.colours << " colours";
    }
}

TEST_F(DecodePictureTest, TopDownBlocksAreReadTopRowFirst) {
    // Each 24-bit pixel of width 1 takes 3 bytes and is padded with one zero byte to a 4-byte row.
    const Bytes rows = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};  // 1 x 3, 24-bit, top row first
    std::string error;
    const UprightPicture picture =
        UprightPicture::FromBlocks(Block(HeaderBytes(MakeHeader(1, -3, 24))), Block(rows), &error);
    ASSERT_FALSE(picture.Empty()) << error;
    EXPECT_EQ(Expanded(picture, ExpandedFormat::Rgb), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST_F(DecodePictureTest, EveryFiveBitValueWidensByRepeatingItsHighBits) {
    // v << 3 | v >> 2 for v = 0..31: 0 stays 0 and 31 becomes 255.
    const std::uint8_t widened[32] = {0,   8,   16,  24,  33,  41,  49,  57,  66,  74,  82,
                                      90,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                      181, 189, 198, 206, 214, 222, 231, 239, 247, 255};
    // One row of 32 pixels, red v, green v + 1, blue v + 2 (modulo 32).
    Bytes row;
    for (unsigned v = 0; v < 32; ++v) {
        const unsigned word = v << 10 | ((v + 1) % 32) << 5 | (v + 2) % 32;
        row.insert(row.end(), {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
    }
    std::string error;
    const UprightPicture picture = UprightPicture::FromBlocks(Block(HeaderBytes(MakeHeader(32, 1, 16))), Block(row), &error);
    ASSERT_FALSE(picture.Empty()) << error;
    const Bytes rgb = Expanded(picture, ExpandedFormat::Rgb);
    for (unsigned v = 0; v < 32; ++v) {
        EXPECT_EQ(rgb[3 * v], widened[v]) << v;
        EXPECT_EQ(rgb[3 * v + 1], widened[(v + 1) % 32]) << v;
        EXPECT_EQ(rgb[3 * v + 2], widened[(v + 2) % 32]) << v;
    }
}

}  // namespace
