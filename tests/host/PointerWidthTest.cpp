// What hosts pass as wide as a pointer: on 64-bit builds the length (a file offset or a memory
// size) and the user data are 64-bit, and nothing of them may be cut to a wrong small value. On
// 32-bit builds the same calls run with 32-bit values.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "tests/host/HostCalls.h"
#include "tests/support/TempFile.h"

namespace {

constexpr bool k64 = sizeof(LONG_PTR) == 8;

std::atomic<int> progressCalls{0};
int WINAPI CountProgress(int, int, LONG_PTR) {
    ++progressCalls;
    return 0;
}

TEST(PointerWidth, UserDataAndCallbackPassThroughUntouched) {
    const GpCase gp = MakeGp(4, 3, 41);
    const auto userData = static_cast<LONG_PTR>(k64 ? 0x8877665544332211ull : 0x88776655ull);
    progressCalls = 0;
    HLOCAL info = kUnset, pixels = kUnset;
    const int result = Plugin().GetPicture(reinterpret_cast<LPCSTR>(gp.file.data()),
                                           static_cast<LONG_PTR>(gp.file.size()), kFromMemory, &info, &pixels,
                                           CountProgress, userData);
    ExpectPicture(Take(result, info, pixels), gp.info, gp.rows);
    info = pixels = kUnset;
    EXPECT_EQ(Plugin().GetPreview(reinterpret_cast<LPCSTR>(gp.file.data()), static_cast<LONG_PTR>(gp.file.size()),
                                  kFromMemory, &info, &pixels, CountProgress, userData),
              -1);
    EXPECT_EQ(info, kUnset);
    EXPECT_EQ(progressCalls, 0) << "the plug-in reports no progress";
}

// A memory size above 2^31 - 1 reads as the whole block: the host's block holds the picture, and the
// decoders read no more than it needs. A size cut to its low 32 bits would be too small to decode.
TEST(PointerWidth, MemorySizesBeyondTheSignedRangeReadAsTheWholeBlock) {
    if (!k64) GTEST_SKIP() << "32-bit hosts pass 32-bit sizes";
    const GpCase gp = MakeGp(5, 4, 42);
    const KmlzCase k = MakeKmlz(6, 3, 8, 16, 43);
    for (const long long length : {(1ll << 31), (1ll << 32) + 10, (5ll << 32) + 3, LLONG_MAX - 10}) {
        SCOPED_TRACE(length);
        for (const auto& [file, info, rows] : {std::tie(gp.file, gp.info, gp.rows), std::tie(k.file, k.info, k.rows)}) {
            HLOCAL infoBlock = kUnset, pixelBlock = kUnset;
            const auto size = static_cast<LONG_PTR>(length);
            const int result = Plugin().GetPicture(reinterpret_cast<LPCSTR>(file.data()), size, kFromMemory,
                                                   &infoBlock, &pixelBlock, nullptr, 0);
            ExpectPicture(Take(result, infoBlock, pixelBlock), info, rows);
            PictureInfo record{};
            EXPECT_EQ(Plugin().GetPictureInfo(reinterpret_cast<LPCSTR>(file.data()), size, kFromMemory, &record), 0);
        }
    }
}

// Negative lengths mean the same on both builds: an empty block in memory, and no file.
TEST(PointerWidth, NegativeLengthsAreRefused) {
    const GpCase gp = MakeGp(3, 3, 44);
    const TempFile file(gp.file);
    std::vector<LONG_PTR> lengths{-1, INT32_MIN};
    // Negative 64-bit lengths whose low 32 bits alone would be a positive size or offset.
    if (k64) lengths.insert(lengths.end(), {static_cast<LONG_PTR>(-(1ll << 32) + 100), static_cast<LONG_PTR>(LLONG_MIN)});
    for (const LONG_PTR length : lengths) {
        SCOPED_TRACE(length);
        HLOCAL info = kUnset, pixels = kUnset;
        const int result = Plugin().GetPicture(reinterpret_cast<LPCSTR>(gp.file.data()), length, kFromMemory, &info,
                                               &pixels, nullptr, 0);
        EXPECT_EQ(Take(result, info, pixels).result, 2);
        EXPECT_EQ(FromPath(file.Path(), length).result, 4);
        PictureInfo record;
        std::memset(&record, 0x6B, sizeof record);
        EXPECT_EQ(Plugin().GetPictureInfo(file.Path().c_str(), length, kFromFile, &record), 4);
        EXPECT_EQ(record.width, 0x6B6B6B6B);
    }
}

// A picture that begins 5 GB into a sparse file decodes exactly as the same picture in a file of its
// own; so does one just past 2^31.
TEST(PointerWidth, FileOffsetsBeyond4GBAreHonouredExactly) {
    if (!k64) GTEST_SKIP() << "32-bit hosts pass 32-bit offsets";
    const GpCase gp = MakeGp(7, 5, 45);
    const KmlzCase k = MakeKmlz(9, 4, 24, 0, 46);
    for (const long long offset : {(1ll << 31) + 3, (5ll << 30) + 1, (5ll << 32)}) {
        SCOPED_TRACE(offset);
        const TempFile gpFile(gp.file, offset);
        ExpectPicture(FromPath(gpFile.Path(), static_cast<LONG_PTR>(offset)), gp.info, gp.rows);
        const TempFile kmlzFile(k.file, offset);
        ExpectPicture(FromPath(kmlzFile.Path(), static_cast<LONG_PTR>(offset)), k.info, k.rows);
        PictureInfo record{};
        ASSERT_EQ(Plugin().GetPictureInfo(kmlzFile.Path().c_str(), static_cast<LONG_PTR>(offset), kFromFile, &record), 0);
        EXPECT_EQ(record.width, 9);
        // The same offset less 4 GB is the hole before the picture: nothing there to recognise.
        if (offset > (1ll << 32)) {
            EXPECT_EQ(FromPath(gpFile.Path(), static_cast<LONG_PTR>(offset - (1ll << 32))).result, 2);
        }
        // And past the end of the file there is nothing either.
        EXPECT_EQ(FromPath(gpFile.Path(), static_cast<LONG_PTR>(offset + (1ll << 32))).result, 2);
    }
}

}  // namespace
