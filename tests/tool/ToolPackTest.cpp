// orvane pack (native) over every PNG and BMP form it reads: the packed file decodes through the
// plug-in to exactly the input's pixels, at the depth that holds them; what it refuses, and why.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "tests/tool/PackCheck.h"
#include "tests/tool/PackInputs.h"
#include "tests/tool/TempFolder.h"
#include "tests/tool/ToolRunner.h"

namespace {

// True when part occurs anywhere in text; an empty part always counts as found, because find of an
// empty string returns 0.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string CaseName(const std::string& file) {
    std::string name;
    // Each byte that is not a letter or digit becomes '_', so "palette4.png" gives the test name
    // "palette4_png"; the cast to unsigned char keeps isalnum defined for bytes above 127. Two
    // file names that differ only in punctuation would give the same test name.
    for (const char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class PackEveryInput : public ::testing::TestWithParam<PackInput> {};

// Packs one written input twice, as kmlz into packed.bmp and as gpc into packed.gpc; the kmlz
// output must be at the input's own kmlzBits, while the gpc output is always checked at 24 bits.
TEST_P(PackEveryInput, DecodesToItsPixelsAsKmlzAndAsGp) {
    TempFolder folder;
    const PackInput& input = GetParam();
    const std::string in = folder.Write(input.name, input.file);
    const ToolRun kmlz = RunTool({"pack", "--to", "kmlz", in, folder / "packed.bmp"});
    ASSERT_EQ(kmlz.exitCode, 0) << kmlz.err;
    // The summary line must name the chosen depth, e.g. kmlzBits 8 means stdout contains ": kmlz,
    // 8-bit, ".
    EXPECT_TRUE(Contains(kmlz.out, ": kmlz, " + std::to_string(input.kmlzBits) + "-bit, ")) << kmlz.out;
    ExpectPackedShows(folder / "packed.bmp", input, input.kmlzBits);

    const ToolRun gp = RunTool({"pack", "--to", "gpc", in, folder / "packed.gpc"});
    ASSERT_EQ(gp.exitCode, 0) << gp.err;
    ExpectPackedShows(folder / "packed.gpc", input, 24);
}

// Test names come from the input file names through CaseName instead of gtest's numeric indices.
INSTANTIATE_TEST_SUITE_P(Forms, PackEveryInput, ::testing::ValuesIn(PackInputs()),
                         [](const ::testing::TestParamInfo<PackInput>& info) { return CaseName(info.param.name); });

class PackRefusal : public ::testing::TestWithParam<PackRefusalInput> {};

// A refused input must exit with 1, print "orvane: <path>: " and the reason on standard error,
// print nothing on standard output, and leave no output file behind.
TEST_P(PackRefusal, SaysWhyAndWritesNothing) {
    TempFolder folder;
    const PackRefusalInput& input = GetParam();
    const std::string in = folder.Write(input.name, input.file);
    std::vector<std::string> args{"pack", "--to", "kmlz"};
    // A depth of 0 means no --depth option; any other value goes in as "--depth N" before the two
    // paths.
    if (input.depth != 0) args.insert(args.end(), {"--depth", std::to_string(input.depth)});
    args.insert(args.end(), {in, folder / "out.bmp"});
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "orvane: " + in + ": ")) << run.err;
    EXPECT_TRUE(Contains(run.err, input.reason)) << run.err;
    EXPECT_EQ(run.out, "");
    // The folder must hold only the written input, so out.bmp was never created, not even in part.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{input.name}));
}

INSTANTIATE_TEST_SUITE_P(Forms, PackRefusal, ::testing::ValuesIn(PackRefusals()),
                         [](const ::testing::TestParamInfo<PackRefusalInput>& info) { return CaseName(info.param.name); });

// One asked-depth case: name labels the test, input is a function so the picture is built inside
// the test, and depth is passed both to --depth and to the check.
struct DepthCase {
    const char* name;
    PackInput (*input)();
    int depth;
};

// Lets gtest print a case by its name rather than as raw bytes in failure messages.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

PackInput PalettePicture() { return PackInputNamed("palette4.png"); }  // 12 colours
PackInput RgbPicture() { return PackInputNamed("rgb8.png"); }          // 91 colours
PackInput BlackAndWhite() { return PackInputNamed("grey1.png"); }      // 0 and 255: on the 5-5-5 grid

class PackAtDepth : public ::testing::TestWithParam<DepthCase> {};

// A depth asked for that loses nothing is written as asked.
TEST_P(PackAtDepth, KeepsEveryPixel) {
    TempFolder folder;
    const PackInput input = GetParam().input();
    const std::string in = folder.Write(input.name, input.file);
    // The same depth that is asked for is then checked by ExpectPackedShows, so the tool must
    // write exactly that depth and not one it would pick itself.
    const ToolRun run = RunTool({"pack", "--to", "kmlz", "--depth", std::to_string(GetParam().depth), in, folder / "out.bmp"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectPackedShows(folder / "out.bmp", input, GetParam().depth);
}

// FewRgbColoursAt8 relies on the 91 colours fitting within the 256 entries of an 8-bit palette.
INSTANTIATE_TEST_SUITE_P(Asked, PackAtDepth,
                         ::testing::Values(DepthCase{"PaletteAt24", PalettePicture, 24},
                                           DepthCase{"GreyAt16", BlackAndWhite, 16},
                                           DepthCase{"FewRgbColoursAt8", RgbPicture, 8},
                                           DepthCase{"RgbOnTheGridAt16", FiveFiveFivePicture, 16},
                                           DepthCase{"RgbOnTheGridAt8", FiveFiveFivePicture, 8},
                                           DepthCase{"ManyColoursAt24", ManyColoursPicture, 24}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// Three inputs in one run into an -o folder: the middle one, 30 bytes of 'b', is refused, and the
// run still writes the third; the exit code is 1 because one input failed.
TEST(ToolPack, OutputFolderTakesSeveralPicturesAndGoesOnAfterAFailure) {
    TempFolder folder;
    const PackInput palette = PalettePicture(), rgb = RgbPicture();
    const std::string first = folder.Write(palette.name, palette.file);
    const std::string bad = folder.Write("bad.png", Bytes(30, 'b'));
    const std::string third = folder.Write(rgb.name, rgb.file);
    const ToolRun run = RunTool({"pack", "--to", "gpc", "-o", folder / "out", first, bad, third});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "orvane: " + bad + ": not a BMP file")) << run.err;
    // Outputs in the -o folder take the input's stem and the format's extension, e.g. palette4.png
    // becomes out/palette4.gpc.
    const std::string firstOut = folder / "out/palette4.gpc";
    const std::string thirdOut = folder / "out/rgb8.gpc";
    EXPECT_TRUE(Contains(run.out, firstOut + ": gpc, 24-bit, ")) << run.out;
    ExpectPackedShows(firstOut, palette, 24);
    ExpectPackedShows(thirdOut, rgb, 24);
    // Exactly two files in out: nothing was written for the refused input.
    EXPECT_EQ(folder.Names("out").size(), 2u);
}

// Every input form cut short and with bytes changed: each damaged file is packed or refused with a
// reason of its own line, and the run goes through all of them.
TEST(ToolPack, DamagedInputsArePackedOrRefusedOneByOne) {
    TempFolder folder;
    // These five fixed arguments come before the inputs; the checking loop below starts at index 5
    // because of them.
    std::vector<std::string> args{"pack", "--to", "kmlz", "-o", folder / "out"};
    for (const PackInput& input : PackInputs()) {
        const std::size_t size = input.file.size();
        for (int cut = 1; cut <= 3; ++cut) {
            // Keeps the first quarter, half and three quarters of the file, e.g. a 100-byte file
            // gives heads of 25, 50 and 75 bytes; a file under 4 bytes gives an empty first head.
            const Bytes head(input.file.begin(), input.file.begin() + static_cast<long>(size * cut / 4));
            args.push_back(folder.Write("cut" + std::to_string(cut) + "-" + input.name, head));
        }
        for (int flip = 1; flip <= 6; ++flip) {
            Bytes changed = input.file;
            // Starts at size*flip/7 and steps size/3+1, so about three bytes change; e.g. size 70
            // and flip 1 touch bytes 10, 34 and 58. The XOR value runs from 0x5B to 0x60, never
            // zero, so every touched byte really changes.
            for (std::size_t at = size * flip / 7; at < size; at += size / 3 + 1) changed[at] ^= static_cast<std::uint8_t>(0x5A + flip);
            args.push_back(folder.Write("flip" + std::to_string(flip) + "-" + input.name, changed));
        }
    }
    const ToolRun run = RunTool(args);
    // Only 0 (all packed) or 1 (some refused) is allowed; any other code, such as a crash, fails
    // here.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << run.err;
    std::size_t packed = 0, refused = 0;
    for (std::size_t i = 5; i < args.size(); ++i) {
        const bool failed = Contains(run.err, "orvane: " + args[i] + ": ");
        // The expected output path uses the input stem, e.g. "cut1-palette4.png" gives
        // "out/cut1-palette4.bmp: kmlz, ".
        const bool written = Contains(run.out, folder / ("out/" + std::filesystem::path(args[i]).stem().string() + ".bmp: kmlz, "));
        // Each damaged input must end in exactly one of the two: an error line or a summary line,
        // never both and never neither.
        EXPECT_NE(failed, written) << args[i];
        packed += written;
        refused += failed;
    }
    EXPECT_EQ(packed + refused, args.size() - 5);
    // At least one damaged file must be refused, so the damage really reaches the readers.
    EXPECT_GT(refused, 0u);
}

}  // namespace
