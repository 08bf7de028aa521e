// The five exports as a viewer calls them. On Windows this runs under Wine against orvane01.spi
// (32-bit) or orvane01.sph (64-bit), loaded with LoadLibrary and called through pointers from
// GetProcAddress.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/PictureInfo.h"
#include "tests/host/HostCalls.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempFile.h"

namespace {

// Each case gives a number and a buffer length, the text expected in the buffer and the count
// returned. The last four cases show truncation: with length 3, "*.bmp" becomes "*." and 3 is
// returned. So the count includes the terminating zero and never exceeds the length.
TEST(GetPluginInfo, AnswersEveryNumber) {
    struct Case {
        int number;
        int length;
        const char* text;
        int result;
    } const cases[] = {
        {0, 100, "00IN", 5},  {2, 100, "*.bmp", 6},           {3, 100, "hogehoge imamge", 16},
        {4, 100, "*.gpc", 6}, {5, 100, "hogehoge imamge", 16}, {2, 3, "*.", 3},
        {0, 5, "00IN", 5},    {0, 4, "00I", 4},                {0, 1, "", 1},
    };
    for (const Case& c : cases) {
        char buffer[128];
        // The 'x' fill lets the check after the call see whether buffer[length], the first byte
        // past the space given, was written.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(Plugin().GetPluginInfo(c.number, buffer, c.length), c.result) << c.number;
        EXPECT_STREQ(buffer, c.text) << c.number;
        EXPECT_EQ(buffer[c.length], 'x') << "nothing written past the buffer, number " << c.number;
    }
}

TEST(GetPluginInfo, TitleIsOneLineNamingThePlugin) {
    char buffer[256] = {};
    const int n = Plugin().GetPluginInfo(1, buffer, sizeof buffer);
    // The count is the title's length plus its terminating zero, as in the truncation cases above.
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)) + 1);
    // rfind from position 0 succeeds only when the title begins with "Orvane".
    EXPECT_EQ(std::string(buffer).rfind("Orvane", 0), 0u) << buffer;
    // strpbrk finds no carriage return or line feed anywhere in the title.
    EXPECT_EQ(std::strpbrk(buffer, "\r\n"), nullptr);
}

TEST(GetPluginInfo, UnknownNumbersAndEmptyBuffersTouchNothing) {
    // Number 6, negative numbers, a zero length and a negative length must all return 0 and leave
    // every one of the eight 'x' bytes in place.
    for (const auto& [number, length] : {std::pair{6, 100}, {-1, 100}, {INT_MIN, 100}, {0, 0}, {1, -5}}) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(Plugin().GetPluginInfo(number, buffer, length), 0);
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 'x'));
    }
}

TEST(GetPreview, IsNotImplemented) {
    // Both variables hold kUnset before the call, so the checks after it show that GetPreview
    // stored nothing when it returned -1.
    HLOCAL info = kUnset, pixels = kUnset;
    const GpCase gp = MakeGp(2, 2, 1);
    EXPECT_EQ(Plugin().GetPreview(reinterpret_cast<LPCSTR>(gp.file.data()),
                                  static_cast<std::int32_t>(gp.file.size()), kFromMemory, &info, &pixels,
                                  nullptr, 0),
              -1);
    EXPECT_EQ(info, kUnset);
    EXPECT_EQ(pixels, kUnset);
}

TEST(GetPicture, InputKindIsTheFlagsLowTwoBits) {
    const GpCase gp = MakeGp(3, 2, 2);
    const TempFile file(gp.file);
    // Flags 0, 4 and 0x80 all read a path, and 1, 5 and 0x81 all read memory, so only the low two
    // bits choose the input.
    for (unsigned flag : {0u, 4u, 0x80u}) ExpectPicture(FromPath(file.Path(), 0, flag), gp.info, gp.rows);
    for (unsigned flag : {1u, 5u, 0x81u}) ExpectPicture(FromMemory(gp.file, flag), gp.info, gp.rows);
    // Low bits 2 and 3 name no input: both GetPicture and GetPictureInfo answer 4.
    for (unsigned flag : {2u, 3u, 6u, 7u}) {
        EXPECT_EQ(FromMemory(gp.file, flag).result, 4) << flag;
        PictureInfo info;
        // The record is filled with 0x5A, so a width still reading 0x5A5A5A5A after the refused
        // call shows that nothing was written.
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(Plugin().GetPictureInfo(reinterpret_cast<LPCSTR>(gp.file.data()),
                                          static_cast<std::int32_t>(gp.file.size()), flag, &info),
                  4);
        EXPECT_EQ(info.width, 0x5A5A5A5A);
    }
}

TEST(GetPicture, GpFromEveryInput) {
    const GpCase gp = MakeGp(5, 3, 3);
    ExpectFromEveryInput(gp.file, gp.info, gp.rows);
}

TEST(GetPicture, KmlzFromEveryInput) {
    struct Case {
        std::int32_t width, height;
        std::uint16_t bits;
        std::uint32_t colours;
    } const cases[] = {{3, 2, 24, 0}, {5, 3, 16, 8}, {7, 4, 8, 0}, {9, 2, 8, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " wide");
        const KmlzCase k = MakeKmlz(c.width, c.height, c.bits, c.colours, 7);
        ExpectFromEveryInput(k.file, k.info, k.rows);
    }
}

// Hosts copy biSizeImage bytes of pixels: whatever the file stored there, the delivered header
// gives the size of the delivered rows, and nothing else of it changes.
TEST(GetPicture, DeliveredSizeImageIsTheRowsSize) {
    struct Depth {
        bool gp;
        std::uint16_t bits;
        std::uint32_t colours;
        std::int32_t width, height;
    } const depths[] = {{true, 24, 0, 5, 3}, {true, 24, 0, 4, -2}, {false, 24, 0, 3, 2},
                        {false, 16, 8, 5, -3}, {false, 8, 0, 7, 4}, {false, 8, 16, 9, 2}};
    for (const Depth& d : depths) {
        // right is the size of the delivered rows, the stride times the number of rows whatever
        // the sign of the height.
        const std::uint32_t right = static_cast<std::uint32_t>(StrideOf(d.width, d.bits) * std::abs(d.height));
        // The stored sizes run from 0 through the exact size, one short and far over, to arbitrary
        // values and the 32-bit maximum. Each must come out as right.
        for (const std::uint32_t stored : {0u, right, right - 1, right + 4096, 0x12345678u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << (d.gp ? "GP " : "KMLZ ") << d.bits << " bits, " << d.width << " x "
                                            << d.height << ", stored biSizeImage " << stored);
            if (d.gp) {
                const GpCase gp = MakeGp(d.width, d.height, 31, stored);
                // Negative heights deliver the rows in reverse order from the file's (see
                // TopDownPicturesArriveBottomUp), so for them only the info block is compared.
                if (d.height > 0) ExpectFromEveryInput(gp.file, gp.info, gp.rows);
                const Received got = FromMemory(gp.file);
                ASSERT_EQ(got.result, 0);
                EXPECT_EQ(got.info, gp.info);
            } else {
                const KmlzCase k = MakeKmlz(d.width, d.height, d.bits, d.colours, 32, stored);
                if (d.height > 0) ExpectFromEveryInput(k.file, k.info, k.rows);
                const Received got = FromMemory(k.file);
                ASSERT_EQ(got.result, 0);
                EXPECT_EQ(got.info, k.info);
            }
        }
    }
    // A picture of no rows delivers a size of 0.
    for (const BitmapInfoHeader& empty : {MakeHeader(0, 5, 24), MakeHeader(6, 0, 24)}) {
        BitmapInfoHeader stored = empty;
        stored.biSizeImage = 777;
        const Received got = FromMemory(GpFile(stored, {}));
        ASSERT_EQ(got.result, 0);
        EXPECT_EQ(got.info, Concat({DeliveredHeaderBytes(empty), Bytes(4, 0)}));
    }
}

TEST(GetPicture, TopDownPicturesArriveBottomUp) {
    const std::int32_t w = 3, h = 4;
    const GpCase up = MakeGp(w, h, 21);
    // The same rows stored top row first, with a negative height.
    const std::int32_t stride = StrideOf(w, 24);
    Bytes flipped;
    // Rows of up.rows are copied from the last to the first, so the file's first stored row is
    // up.rows' last. Delivery must undo that to match up.rows.
    for (std::int32_t r = h - 1; r >= 0; --r) {
        flipped.insert(flipped.end(), up.rows.begin() + r * stride, up.rows.begin() + (r + 1) * stride);
    }
    ExpectPicture(FromMemory(GpFile(MakeHeader(w, -h, 24), GpLiteralPackets(flipped))), up.info, up.rows);

    // At 24 bits KMLZ has no colour table, so the info block is the header with the positive
    // height, then 1024 zero bytes.
    const Bytes kmlzInfo = Concat({DeliveredHeaderBytes(MakeHeader(w, h, 24)), Bytes(1024, 0)});
    ExpectPicture(FromMemory(KmlzOf(BitmapFile(MakeHeader(w, -h, 24), {}, flipped))), kmlzInfo, up.rows);

    PictureInfo info{};
    const Bytes gp = GpFile(MakeHeader(w, -h, 24), {});
    ASSERT_EQ(Plugin().GetPictureInfo(reinterpret_cast<LPCSTR>(gp.data()), static_cast<std::int32_t>(gp.size()),
                                      kFromMemory, &info),
              0);
    // Only decoding reverses the rows; GetPictureInfo passes the stored -h through.
    EXPECT_EQ(info.height, -h) << "GetPictureInfo reports the height as stored";
}

TEST(GetPicture, MissingFileAndUnknownDataLeaveTheVariables) {
    // A missing file answers 4, and unknown bytes or an empty block answer 2. Take also checks
    // that both variables were left kUnset.
    EXPECT_EQ(FromPath("no-such-folder/no-such-picture.gpc", 0).result, 4);
    EXPECT_EQ(FromMemory(PatternBytes(500, 4)).result, 2);
    EXPECT_EQ(FromMemory({}).result, 2);
}

TEST(GetPictureInfo, FillsTheRecordAndNothingAfterIt) {
    struct Case {
        Bytes file;
        std::int32_t width, height;
        std::int16_t depth;
    };
    // The resolution 3780 and the stored size 12345 must not reach the record: the expected fields
    // after the height are zero.
    BitmapInfoHeader odd = MakeHeader(7, -5, 24);
    odd.biXPelsPerMeter = 3780;
    odd.biSizeImage = 12345;
    const Case cases[] = {
        {GpFile(odd, {}), 7, -5, 24},
        {MakeKmlz(6, 3, 16, 0, 1).file, 6, 3, 16},
        {MakeKmlz(4, -2, 8, 2, 1).file, 4, -2, 8},
    };
    // The host's record: 26 bytes with a 32-bit handle at offset 22 for 32-bit hosts; 32 bytes
    // with two padding bytes after the depth and a 64-bit handle at offset 24 for 64-bit ones.
    const std::size_t recordSize = sizeof(void*) == 8 ? 32 : 26;
    // le gives value's low bytes, lowest first, as the record stores them; le(-5, 4) gives FB FF
    // FF FF.
    const auto le = [](std::int64_t value, int bytes) {
        Bytes out;
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return out;
    };
    for (const Case& c : cases) {
        // A host presets the record with a pattern and looks where the plug-in wrote.
        Bytes record(48, 0xCC);
        ASSERT_EQ(Plugin().GetPictureInfo(reinterpret_cast<LPCSTR>(c.file.data()),
                                          static_cast<std::int32_t>(c.file.size()), kFromMemory,
                                          reinterpret_cast<PictureInfo*>(record.data())),
                  0);
        // Two 4-byte zeros, then width, height, two 2-byte zeros and the depth fill 22 bytes.
        // Zeros follow up to recordSize: 4 bytes on 32-bit hosts, 10 on 64-bit ones.
        const Bytes expected = Concat({le(0, 4), le(0, 4), le(c.width, 4), le(c.height, 4), le(0, 2), le(0, 2),
                                       le(c.depth, 2), Bytes(recordSize - 22, 0)});
        EXPECT_EQ(Bytes(record.begin(), record.begin() + static_cast<long>(recordSize)), expected);
        EXPECT_TRUE(std::all_of(record.begin() + static_cast<long>(recordSize), record.end(),
                                [](std::uint8_t b) { return b == 0xCC; }))
            << "nothing written after the record";
        // Reading textInfo through PictureInfo checks that the plug-in's struct puts the handle
        // where the byte layout above expects it.
        EXPECT_EQ(reinterpret_cast<PictureInfo*>(record.data())->textInfo, nullptr);
    }
}

TEST(GetPictureInfo, RefusedDataLeavesTheRecord) {
    const TempFile file(MakeGp(2, 2, 5).file);
    // Pattern bytes, a lone 'G' and the four letters with nothing after them must each answer 2
    // and leave the 0x77 fill in place.
    for (const Bytes& data : {PatternBytes(64, 3), Bytes{'G'}, Bytes{'K', 'M', 'L', 'Z'}}) {
        PictureInfo info;
        std::memset(&info, 0x77, sizeof info);
        EXPECT_EQ(Plugin().GetPictureInfo(reinterpret_cast<LPCSTR>(data.data()),
                                          static_cast<std::int32_t>(data.size()), kFromMemory, &info),
                  2);
        EXPECT_EQ(info.height, 0x77777777);
    }
    PictureInfo info{};
    // The same call succeeds by path on a valid file, so the refusals above come from the data
    // alone.
    EXPECT_EQ(Plugin().GetPictureInfo(file.Path().c_str(), 0, kFromFile, &info), 0);
    EXPECT_EQ(info.width, 2);
}

// IsSupported over a 2048-byte buffer, zero-padded as hosts do for short files.
int SupportedInBuffer(const Bytes& start) {
    Bytes buffer(2048, 0);
    // The file's start is copied over the zeros: a longer file is cut at 2048 bytes, a shorter one
    // is left zero-padded.
    std::copy_n(start.begin(), std::min<std::size_t>(start.size(), buffer.size()), buffer.begin());
    // The buffer's address goes in the pointer-wide second argument. The name is only "picture",
    // and no such file exists.
    return Plugin().IsSupported("picture", reinterpret_cast<ULONG_PTR>(buffer.data()));
}

TEST(IsSupported, RecognisesTheStartOfAFile) {
    EXPECT_NE(SupportedInBuffer(MakeGp(4, 4, 1).file), 0);
    EXPECT_NE(SupportedInBuffer(MakeKmlz(4, 4, 8, 0, 1).file), 0);
    // A large picture: only its first 2048 bytes are there.
    EXPECT_NE(SupportedInBuffer(MakeKmlz(300, 300, 24, 0, 1).file), 0);
    EXPECT_EQ(SupportedInBuffer(PatternBytes(2048, 1)), 0);
    EXPECT_EQ(SupportedInBuffer({}), 0);
    // A GP header that declares 32 bits is refused from its first bytes.
    EXPECT_EQ(SupportedInBuffer(GpFile(MakeHeader(4, 4, 32), {})), 0);
}

// The host's handle position after IsSupported, for data that begins at `at` in the file.
std::int32_t PositionAfter(const Bytes& data, std::int32_t at, int* answer) {
    // The file holds `at` filler bytes, then the data, then 99 more bytes, so the data starts at
    // offset `at` with other bytes after it.
    const TempFile file(Concat({PatternBytes(static_cast<std::size_t>(at), 2), data, PatternBytes(99, 3)}));
    HANDLE h = CreateFileA(file.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    // The handle is left at the start of the data, as the plug-in is to read from the handle's
    // current position.
    SetFilePointer(h, at, nullptr, FILE_BEGIN);
    *answer = Plugin().IsSupported(file.Path().c_str(), reinterpret_cast<ULONG_PTR>(h));
    // Moving by 0 from FILE_CURRENT returns the position without changing it.
    const std::int32_t position = static_cast<std::int32_t>(SetFilePointer(h, 0, nullptr, FILE_CURRENT));
    // The handle is still the host's: open and readable.
    char byte;
    DWORD got = 0;
    // Rewinding and reading one byte shows that the plug-in did not close the handle.
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(h, &byte, 1, &got, nullptr) && got == 1);
    CloseHandle(h);
    return position;
}

TEST(IsSupported, OverAHostHandle) {
    int answer = -1;
    // For a recognised GP the handle ends 42 bytes past its start; for KMLZ it ends
    // neededForHeaders bytes past it. These hold at any starting offset, while a refused file
    // leaves the handle where it began.
    EXPECT_EQ(PositionAfter(MakeGp(4, 4, 1).file, 300, &answer), 300 + 42);
    EXPECT_NE(answer, 0);
    const KmlzCase k = MakeKmlz(4, 4, 24, 0, 1);
    EXPECT_EQ(PositionAfter(k.file, 0, &answer), k.neededForHeaders);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(PositionAfter(k.file, 123, &answer), 123 + k.neededForHeaders);
    EXPECT_EQ(PositionAfter(PatternBytes(400, 5), 77, &answer), 77) << "refused: back where it was";
    EXPECT_EQ(answer, 0);
}

}  // namespace
