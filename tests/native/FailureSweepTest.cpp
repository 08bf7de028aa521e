// Every platform call that can fail is made to fail, one at a time, in a decode of each format by
// path, by path at an offset and from memory, and from memory through DecodePicture. Whatever fails, the export must give back all it made,
// touch the host's variables only on success, and hand over either the exact picture or, when a
// file read failed (which the decoders take as the data ending there), a fully written one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decoders/DecodePicture.h"
#include "plugin/Exports.h"
#include "plugin/ResultCode.h"
#include "platform/PlatformSeams.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempFile.h"
#include "tools/PictureBlocks.h"

namespace {

// How Decode reaches the picture: a file by path, the same file behind kOffset leading bytes, or
// the bytes in memory.
enum class Source { Path, PathAtOffset, Memory };

// Number of pattern bytes written before the picture in the PathAtOffset file, and the offset
// passed to the exports.
constexpr std::int32_t kOffset = 7;
// Put in the host's variables beforehand: if it is still there after a failed call, the export did
// not write them.
HLOCAL const kUnset = reinterpret_cast<HLOCAL>(static_cast<std::uintptr_t>(0x5EED0002));

struct Picture {
    const char* name;
    Bytes file;
};

Bytes Kmlz(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t colours) {
    BitmapInfoHeader h = MakeHeader(width, height, bits);
    h.biClrUsed = colours;
    // Only 8-bit pictures get a table: 4 bytes per colour, or 256 entries for 0. Three colours
    // give 12 bytes, and the 16-bit case keeps biClrUsed 8 with no table.
    const std::size_t table = bits == 8 ? 4 * (colours != 0 ? colours : 256) : 0;
    // The pixel bytes are seeded with the bit depth, so each picture's data differ.
    return KmlzOf(BitmapFile(h, PatternBytes(table, 5), PatternBytes(StrideOf(width, bits) * height, bits)));
}

std::vector<Picture> Pictures() {
    return {
        {"GP 5x3", GpFile(MakeHeader(5, 3, 24),
                          Concat({Bytes{0x03, 1, 2, 3}, GpLiteralPackets(PatternBytes(StrideOf(5, 24) * 3 - 6, 1))}))},
        {"KMLZ 24-bit 3x2", Kmlz(3, 2, 24, 0)},
        {"KMLZ 16-bit 5x2", Kmlz(5, 2, 16, 8)},
        {"KMLZ 8-bit 6x2, 3 colours", Kmlz(6, 2, 8, 3)},
    };
}

struct Outcome {
    int result = -99;
    // Starts at kUnset so a failed call can be checked for leaving the host's variables alone.
    HLOCAL info = kUnset;
    HLOCAL pixels = kUnset;
    Bytes infoBytes, pixelBytes;
};

// One GetPicture under the seams as they are set; the blocks are copied and freed.
Outcome Decode(const Bytes& file, Source source, const std::string& path) {
    Outcome out;
    // Memory input passes the data's address as the name and its size as the length with flag 1.
    // Path input passes the offset with flag 0.
    if (source == Source::Memory) {
        out.result = GetPicture(reinterpret_cast<LPCSTR>(file.data()), static_cast<std::int32_t>(file.size()), 1,
                                &out.info, &out.pixels, nullptr, 0);
    } else {
        out.result = GetPicture(path.c_str(), source == Source::PathAtOffset ? kOffset : 0, 0, &out.info,
                                &out.pixels, nullptr, 0);
    }
    // Blocks are taken only on success, since on failure the handles must still hold kUnset.
    if (out.result == ResultSuccess) {
        PictureBlocks blocks = TakePictureBlocks(out.info, out.pixels);
        out.infoBytes = std::move(blocks.info);
        out.pixelBytes = std::move(blocks.pixels);
    }
    return out;
}

class FailureSweep : public testing::TestWithParam<Source> {};

TEST_P(FailureSweep, GetPictureSurvivesEveryFailedCall) {
    const Source source = GetParam();
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const TempFile file(source == Source::PathAtOffset ? Concat({PatternBytes(kOffset, 9), picture.file})
                                                           : picture.file);
        // Reset before the clean run so FallibleCalls counts exactly the fallible calls of this
        // one decode, which sets the sweep's range.
        seams::Reset();
        const Outcome expected = Decode(picture.file, source, file.Path());
        ASSERT_EQ(expected.result, ResultSuccess);
        const long calls = seams::FallibleCalls();
        // At least three fallible calls are needed for the sweep to exercise more than a couple of
        // failure points.
        ASSERT_GT(calls, 2);

        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE("fallible call " + std::to_string(k) + " of " + std::to_string(calls));
            // The counts are taken before each failing run and must come back unchanged, so
            // nothing made is kept.
            const long blocks = seams::LiveLocalBlocks(), objects = seams::LiveObjects(),
                       handles = seams::OpenHandles();
            // Twice, into blocks prefilled differently: a byte not written would differ.
            Outcome run[2];
            bool readFailed = false;
            for (int fill = 0; fill < 2; ++fill) {
                seams::Reset();
                seams::SetLocalAllocFill(fill == 0 ? 0x00 : 0xFF);
                seams::FailNthFallible(k);
                run[fill] = Decode(picture.file, source, file.Path());
                // Only a failed ReadFile may change the pixels, since the decoders take it as the
                // data ending there. Both fills fail the same call k, so the flag is the same
                // after either run.
                readFailed = seams::Failures(seams::Call::ReadFile) == 1;
                EXPECT_EQ(seams::LiveLocalBlocks(), blocks);
                EXPECT_EQ(seams::LiveObjects(), objects);
                EXPECT_EQ(seams::OpenHandles(), handles);
            }
            const Outcome& got = run[0];
            // Prefill must not change whether the call succeeds.
            EXPECT_EQ(got.result, run[1].result);
            if (got.result != ResultSuccess) {
                // A failed call may report only an input error or an unsupported file. The host's
                // variables must hold kUnset, and no content is compared.
                EXPECT_TRUE(got.result == ResultInputError || got.result == ResultUnsupported) << got.result;
                EXPECT_EQ(got.info, kUnset);
                EXPECT_EQ(got.pixels, kUnset);
                continue;
            }
            // Blocks prefilled with 0x00 and 0xFF coming out equal means every byte was written by
            // the decoder.
            EXPECT_EQ(got.infoBytes, run[1].infoBytes);
            EXPECT_EQ(got.pixelBytes, run[1].pixelBytes);
            if (readFailed) {
                // The data ended early: same header and block sizes, the rest as far as it came.
                ASSERT_EQ(got.infoBytes.size(), expected.infoBytes.size());
                // The first 40 bytes are the bitmap header, which is read before the pixel data
                // and so must match the clean run.
                EXPECT_TRUE(std::equal(got.infoBytes.begin(), got.infoBytes.begin() + 40, expected.infoBytes.begin()));
                EXPECT_EQ(got.pixelBytes.size(), expected.pixelBytes.size());
            } else {
                EXPECT_EQ(got.infoBytes, expected.infoBytes);
                EXPECT_EQ(got.pixelBytes, expected.pixelBytes);
            }
        }
    }
}

TEST_P(FailureSweep, GetPictureInfoSurvivesEveryFailedCall) {
    const Source source = GetParam();
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const TempFile file(source == Source::PathAtOffset ? Concat({PatternBytes(kOffset, 9), picture.file})
                                                           : picture.file);
        // Chooses memory or path input in the same way as Decode, but for GetPictureInfo.
        auto describe = [&](PictureInfo* info) {
            return source == Source::Memory
                       ? GetPictureInfo(reinterpret_cast<LPCSTR>(picture.file.data()),
                                        static_cast<std::int32_t>(picture.file.size()), 1, info)
                       : GetPictureInfo(file.Path().c_str(), source == Source::PathAtOffset ? kOffset : 0, 0, info);
        };
        seams::Reset();
        PictureInfo expected;
        ASSERT_EQ(describe(&expected), ResultSuccess);
        const long calls = seams::FallibleCalls();
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE("fallible call " + std::to_string(k) + " of " + std::to_string(calls));
            const long objects = seams::LiveObjects(), handles = seams::OpenHandles();
            seams::Reset();
            seams::FailNthFallible(k);
            PictureInfo info;
            std::memset(&info, 0x3C, sizeof info);
            const PictureInfo unset = info;
            const int result = describe(&info);
            EXPECT_EQ(seams::LiveObjects(), objects);
            EXPECT_EQ(seams::OpenHandles(), handles);
            // Describing a picture must never allocate a local block, on success or failure.
            EXPECT_EQ(seams::Calls(seams::Call::LocalAlloc), 0);
            if (result == ResultSuccess) {
                EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);
            } else {
                EXPECT_TRUE(result == ResultInputError || result == ResultUnsupported) << result;
                // A failed call must leave every byte of the caller's record at its 0x3C fill.
                EXPECT_EQ(std::memcmp(&info, &unset, sizeof info), 0);
            }
        }
    }
}

// The entry point from bytes to an upright picture: every failure is out of memory and gives
// everything back; otherwise the picture is the one decoded without failures.
TEST(FailureSweepOfDecodePicture, EveryFailedCallIsOutOfMemory) {
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        seams::Reset();
        // The clean decode both supplies the expected rows and counts the fallible calls the sweep
        // steps through.
        const DecodedPicture expected = DecodePicture(picture.file.data(), picture.file.size());
        ASSERT_EQ(expected.error, PictureError::None);
        const long calls = seams::FallibleCalls();
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE("fallible call " + std::to_string(k) + " of " + std::to_string(calls));
            const long blocks = seams::LiveLocalBlocks(), objects = seams::LiveObjects();
            {
                seams::Reset();
                seams::FailNthFallible(k);
                const DecodedPicture got = DecodePicture(picture.file.data(), picture.file.size());
                if (got.error != PictureError::None) {
                    EXPECT_EQ(got.error, PictureError::OutOfMemory) << got.message;
                    EXPECT_TRUE(got.picture.Empty());
                } else {
                    // Success despite a failed call must give exactly the rows of the clean
                    // decode, compared from the top.
                    for (std::int32_t y = 0; y < expected.picture.Height(); ++y) {
                        EXPECT_EQ(std::memcmp(got.picture.Row(y), expected.picture.Row(y), expected.picture.Stride()), 0);
                    }
                }
            }
            EXPECT_EQ(seams::LiveLocalBlocks(), blocks);
            EXPECT_EQ(seams::LiveObjects(), objects);
        }
    }
}

// Names each instantiation after its Source, so a failure shows which input path it came from.
INSTANTIATE_TEST_SUITE_P(Sources, FailureSweep,
                         testing::Values(Source::Path, Source::PathAtOffset, Source::Memory),
                         [](const testing::TestParamInfo<Source>& p) {
                             return p.param == Source::Path           ? std::string("Path")
                                    : p.param == Source::PathAtOffset ? std::string("PathAtOffset")
                                                                      : std::string("Memory");
                         });

}  // namespace
