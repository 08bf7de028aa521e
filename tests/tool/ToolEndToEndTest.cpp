// The built orvane program (native) run as a user runs it: exit codes, messages, the files it
// writes and the files it must leave alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "orvane/Version.h"
#include "tests/tool/CollectionConvert.h"
#include "tests/tool/PluginReference.h"
#include "tests/tool/PngReader.h"
#include "tests/tool/TestPictures.h"
#include "tests/tool/ToolInputs.h"
#include "tests/tool/ToolRunner.h"
#include "tools/encoders/BmpReader.h"
#include "tools/encoders/BmpWriter.h"
#include "tools/encoders/GpEncoder.h"
#include "tools/encoders/KmlzEncoder.h"
#include "tools/encoders/PackedBitmap.h"
#include "tools/samples/CollectionArt.h"

namespace {

// An empty part always counts as contained, since find returns 0 for it.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Head first, then tail: a head of convert -o out and a tail of a b give convert -o out a b.
std::vector<std::string> Args(std::initializer_list<std::string> head, const std::vector<std::string>& tail = {}) {
    std::vector<std::string> args(head);
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
}

// Checks that a PNG shows what the plug-in decodes from the packed file: the same width, the same
// number of rows, and RGB triples equal to the decoded pixels turned top row first.
void ExpectPngShows(const std::string& png, const std::string& packed) {
    const ReadPng read = ReadPngFile(png);
    // ASSERT in a helper returns only from the helper; the calling test goes on to its next check.
    ASSERT_TRUE(read.ok) << png << " is not a readable PNG";
    const Bitmap decoded = DecodeWithPlugin(ReadAll(packed));
    EXPECT_EQ(read.width, decoded.header.biWidth);
    // Rows are compared by RowCount rather than biHeight, which info shows can be negative (height
    // -5 for one input).
    EXPECT_EQ(read.height, static_cast<int>(RowCount(decoded.header)));
    EXPECT_EQ(read.rgb, UprightRgb(decoded)) << png << " does not show the decoded pixels upright";
}

TEST(ToolConvert, WritesUprightPngsOfTheDecodedPixels) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteInputs(folder, StandardInputs());
    // All standard inputs go through one run into the same output folder.
    const ToolRun run = RunTool(Args({"convert", "-o", folder / "out"}, inputs));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& input : inputs) {
        const std::string png = folder / ("out/" + std::filesystem::path(input).stem().string() + ".png");
        // Each PNG path appears on stdout followed by a newline.
        EXPECT_TRUE(Contains(run.out, png + "\n")) << run.out;
        ExpectPngShows(png, input);
    }
    // One file per input and nothing more, so no temporary or extra output survives the run.
    EXPECT_EQ(folder.Names("out").size(), inputs.size()) << "stray files in the output folder";
}

// PNG allows sides up to 2^31 - 1, beyond libpng's default limit of 1,000,000: such pictures
// convert to PNG, and those PNGs pack again.
TEST(ToolConvert, PicturesMoreThanAMillionPixelsWideOrHighGoToPngAndBack) {
    TempFolder folder;
    // wide is 1,000,001 pixels wide and one row high, and high is two wide with a height of
    // -1,000,001; each has one side just past the default limit.
    const std::vector<std::string> inputs = WriteInputs(
        folder, {{"wide.gpc", MakeBitmap(1000001, 1, 24, Content::Gradient, 7)},
                 {"high.bmp", MakeBitmap(2, -1000001, 8, Content::Random, 8, 16)}});
    const ToolRun run = RunTool(Args({"convert", "-o", folder / "out"}, inputs));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectPngShows(folder / "out/wide.png", inputs[0]);
    ExpectPngShows(folder / "out/high.png", inputs[1]);
    // pack reads the PNG written above and writes it as GP again.
    const ToolRun pack = RunTool({"pack", "--to", "gpc", folder / "out/wide.png", folder / "again.gpc"});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    // The PNG and the repacked file must show the same pixels, closing the round trip.
    ExpectPngShows(folder / "out/wide.png", folder / "again.gpc");
}

TEST(ToolConvert, EightBitPicturesBecomePalettesOfTheUsedEntriesOnly) {
    TempFolder folder;
    // A 256-entry table of which stripes use two entries, 1 and 255.
    const std::string input = WriteInputs(folder, {{"two.bmp", MakeBitmap(12, 9, 8, Content::Stripes, 6)}})[0];
    // Without -o, two.png lands beside the input in the folder.
    ASSERT_EQ(RunTool({"convert", input}).exitCode, 0);
    const ReadPng read = ReadPngFile(folder / "two.png");
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.palette);
    // Only the two used entries go into PLTE, not all 256.
    EXPECT_EQ(read.paletteEntries, 2);
    ExpectPngShows(folder / "two.png", input);
}

// Every kind of picture at every depth, at every --png-compression: the speed never costs a pixel.
TEST(ToolConvert, EveryPngCompressionKeepsEveryPixelOfEveryKind) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteCollectionInputs(folder);
    // SCOPED_TRACE labels each failure with the setting in use.
    for (const std::string compression : {"", "fast", "standard", "small"}) {
        SCOPED_TRACE("--png-compression " + compression);
        ExpectConvertKeepsEveryPixel(folder, inputs, compression);
    }
}

// Drawings, pixel art and dithered pictures in 16 and 24 bits are what old collections hold most:
// the default must not buy its speed with their size (at zlib's fastest level they come out two to
// four times as large).
TEST(ToolConvert, TheDefaultKeepsFewColourPicturesAboutAsSmallAsStandard) {
    TempFolder folder;
    std::vector<std::string> inputs;
    // Three kinds at 16 and 24 bits give six 640 by 480 pictures, each named from the kind's
    // number and its depth.
    for (const CollectionKind kind : {CollectionKind::Drawing, CollectionKind::PixelArt, CollectionKind::Dithered}) {
        for (const std::uint16_t bits : {16, 24}) {
            const std::string name = std::to_string(static_cast<int>(kind)) + "-" + std::to_string(bits) + ".bmp";
            inputs.push_back(folder.Write(name, EncodeKmlz(DrawCollectionPicture(kind, 640, 480, bits))));
        }
    }
    // bytes[0] totals the fast run's PNGs and bytes[1] the standard run's.
    std::uintmax_t bytes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string out = folder / (i == 0 ? "fast" : "standard");
        // Each run writes to its own folder, so the two totals never mix.
        const ToolRun run = RunTool(Args({"convert", "--png-compression", i == 0 ? "fast" : "standard", "-o", out}, inputs));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const auto& png : std::filesystem::directory_iterator(out)) bytes[i] += png.file_size();
    }
    // Fast may be at most a quarter larger: with standard at 400,000 bytes, fast may reach
    // 500,000. The integer division rounds the allowance down.
    EXPECT_LE(bytes[0], bytes[1] * 5 / 4) << "fast " << bytes[0] << " bytes, standard " << bytes[1];
}

TEST(ToolConvert, ToBmpWritesTheBitmapThatWasPacked) {
    TempFolder folder;
    const std::vector<ToolInput> inputs = StandardInputs();
    const std::vector<std::string> paths = WriteInputs(folder, inputs);
    // All standard inputs are converted to BMP in a single run.
    const ToolRun run = RunTool(Args({"convert", "--to", "bmp", "-o", folder / "out"}, paths));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const ToolInput& input : inputs) {
        const std::string bmp = folder / ("out/" + std::filesystem::path(input.name).stem().string() + ".bmp");
        // Bottom-up, as the plug-in hands pictures over; otherwise the very bitmap that was packed.
        EXPECT_EQ(ReadAll(bmp), BmpFileBytes(AsHandedOver(input.bitmap))) << bmp;
    }
}

TEST(ToolConvert, WritesBesideTheInputWithoutAnOutputFolder) {
    TempFolder folder;
    const std::string input = WriteInputs(folder, {StandardInputs()[0]})[0];
    const ToolRun run = RunTool({"convert", input});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The folder holds the input and its PNG, nothing else.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"sun.gpc", "sun.png"}));
}

TEST(ToolConvert, KeepsAnExistingOutputWithoutForceAndGoesOn) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteInputs(folder, StandardInputs());
    std::filesystem::create_directory(folder / "out");
    // A four-byte file standing where sun's PNG would go.
    folder.Write("out/sun.png", Bytes{'k', 'e', 'e', 'p'});

    const ToolRun run = RunTool(Args({"convert", "-o", folder / "out"}, inputs));
    // Status 1 for the one output kept, though the run goes on to the others.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "sun.png exists (use --force to replace it)")) << run.err;
    EXPECT_EQ(ReadAll(folder / "out/sun.png"), (Bytes{'k', 'e', 'e', 'p'}));
    // The kept sun.png plus one PNG for each other input makes as many files as there are inputs.
    EXPECT_EQ(folder.Names("out").size(), inputs.size()) << "the others are written, and nothing else";
    ExpectPngShows(folder / "out/band.png", inputs[1]);

    // Only the sun input again, now with --force, which must replace the kept file with a real
    // PNG.
    const ToolRun forced = RunTool({"convert", "--force", "-o", folder / "out", inputs[0]});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    ExpectPngShows(folder / "out/sun.png", inputs[0]);
    EXPECT_EQ(folder.Names("out").size(), inputs.size());
}

// One broken input: make creates it in the test's folder and returns the path given to convert;
// reason is a part the error message must contain.
struct BrokenInput {
    const char* name;
    std::function<std::string(const TempFolder&)> make;  // the path to hand over
    const char* reason;
};

void PrintTo(const BrokenInput& c, std::ostream* os) { *os << c.name; }

class ToolBrokenInput : public ::testing::TestWithParam<BrokenInput> {};

TEST_P(ToolBrokenInput, FailsAloneWithAReasonAndWritesNothingForIt) {
    TempFolder folder;
    const std::string good = WriteInputs(folder, {StandardInputs()[0]})[0];
    const std::string broken = GetParam().make(folder);
    // The broken path comes before the good one, so its failure must not stop the good one from
    // being converted.
    const ToolRun run = RunTool({"convert", "-o", folder / "out", broken, good});
    EXPECT_EQ(run.exitCode, 1);
    // Errors name the input in the form orvane: path: reason.
    EXPECT_TRUE(Contains(run.err, "orvane: " + broken + ": ")) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().reason)) << run.err;
    // Only the good input's PNG is written; nothing, not even a partial file, is left for the
    // broken one.
    EXPECT_EQ(folder.Names("out"), (std::set<std::string>{"sun.png"}));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ToolBrokenInput,
    ::testing::Values(
        BrokenInput{"Text", [](const TempFolder& f) { return f.Write("notes.gpc", Bytes(300, 'x')); },
                    "not a picture that the plug-in recognises"},
        BrokenInput{"Empty", [](const TempFolder& f) { return f.Write("empty.gpc", Bytes{}); }, "the file is empty"},
        BrokenInput{"KmlzHeaderOnly",
                    [](const TempFolder& f) {
                        // 33 bytes starting with KMLZ, zero apart from byte 9, with no pixel data
                        // after them.
                        Bytes head(33, 0);
                        head[0] = 'K', head[1] = 'M', head[2] = 'L', head[3] = 'Z', head[9] = 60;
                        return f.Write("cut.bmp", head);
                    },
                    "not a picture that the plug-in recognises"},
        BrokenInput{"Missing", [](const TempFolder& f) { return f / "absent.gpc"; }, "cannot open"}),
    [](const ::testing::TestParamInfo<BrokenInput>& info) { return std::string(info.param.name); });

TEST(ToolConvert, NeverReplacesItsInputOrAnOutputOfTheSameRun) {
    TempFolder folder;
    // Two inputs share the stem pic, so both would map to pic.png.
    const std::vector<ToolInput> inputs{{"pic.bmp", MakeBitmap(6, 4, 24, Content::Random, 8)},
                                        {"pic.gpc", MakeBitmap(6, 4, 24, Content::Gradient, 9)}};
    const std::vector<std::string> paths = WriteInputs(folder, inputs);
    const Bytes packed = ReadAll(paths[0]);

    // Converting to BMP without -o makes pic.bmp's output path pic.bmp itself; even --force must
    // not overwrite it, and its bytes stay as packed.
    const ToolRun same = RunTool({"convert", "--force", "--to", "bmp", paths[0]});
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_TRUE(Contains(same.err, "would replace the input")) << same.err;
    EXPECT_EQ(ReadAll(paths[0]), packed);

    // Both inputs map to pic.png in one run; the first, pic.bmp, is written and the second fails
    // instead of replacing it.
    const ToolRun both = RunTool({"convert", "--force", paths[0], paths[1]});
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_TRUE(Contains(both.err, "already written from another input")) << both.err;
    ExpectPngShows(folder / "pic.png", paths[0]);
}

TEST(ToolConvert, ShowsProgressAndASummaryOnATerminalOnly) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteInputs(folder, {StandardInputs()[0], StandardInputs()[1]});
    const std::string notes = folder.Write("notes.gpc", Bytes(10, 'n'));
    // notes.gpc is not a picture, so of three files two convert and one fails, hence status 1 and
    // the [3/3] state.
    const ToolRun terminal = RunToolInTerminal(Args({"convert", "-o", folder / "a", notes}, inputs));
    EXPECT_EQ(terminal.exitCode, 1);
    // One line kept up to date in place: each state starts with a carriage return.
    EXPECT_TRUE(Contains(terminal.out, "\r[3/3] ")) << terminal.out;
    // The progress line shows amounts in MB.
    EXPECT_TRUE(Contains(terminal.out, " MB")) << terminal.out;
    EXPECT_TRUE(Contains(terminal.out, "orvane: converted 2, skipped 0, failed 1; read ")) << terminal.out;

    // Off a terminal, the same run prints no progress or summary: only the error on stderr and the
    // two outputs on stdout, in input order.
    const ToolRun piped = RunTool(Args({"convert", "-o", folder / "b", notes}, inputs));
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.err, "orvane: " + notes + ": not a picture that the plug-in recognises\n");
    EXPECT_EQ(piped.out, folder / "b/sun.png" + "\n" + folder / "b/band.png" + "\n");

    // -v asks for the summary off a terminal; --force is needed because b already holds both PNGs.
    const ToolRun verbose = RunTool(Args({"convert", "-v", "--force", "-o", folder / "b"}, inputs));
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_TRUE(Contains(verbose.err, "orvane: converted 2, skipped 0, failed 0; read ")) << verbose.err;
    EXPECT_FALSE(Contains(verbose.err, "\r")) << "no progress line off a terminal";
}

TEST(ToolInfo, DescribesEachFileAndFailsForTheUnsupported) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteInputs(folder, StandardInputs());
    const std::string text = folder.Write("plain.txt", Bytes(100, 'a'));
    // The text file sits among the inputs: info reports on every other file, fails for this one
    // alone and ends with status 1.
    const ToolRun run = RunTool({"info", inputs[0], inputs[1], text, inputs[2], inputs[3]});
    EXPECT_EQ(run.exitCode, 1);
    // Heights are printed with their sign, so band appears with height -5 as stored.
    EXPECT_EQ(run.out, inputs[0] + ": gpc, width 13, height 7, 24 bits per pixel\n" + inputs[1] +
                           ": gpc, width 10, height -5, 24 bits per pixel\n" + inputs[2] +
                           ": kmlz, width 9, height 6, 8 bits per pixel\n" + inputs[3] +
                           ": kmlz, width 11, height -4, 16 bits per pixel\n");
    EXPECT_EQ(run.err, "orvane: " + text + ": not a picture that the plug-in recognises\n");
}

TEST(ToolPack, PackedFilesDecodeToTheBitmap) {
    TempFolder folder;
    // 23 by -9 at 24 bits, packed once to each format from the same BMP file.
    const Bitmap bitmap = MakeBitmap(23, -9, 24, Content::Gradient, 10);
    const std::string bmp = folder.Write("in.bmp", BmpFileBytes(bitmap));
    for (const std::string format : {"gpc", "kmlz"}) {
        const ToolRun run = RunTool({"pack", "--to", format, bmp, folder / ("out." + format)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // pack prints the output path, then the format, in the same form as info.
        EXPECT_TRUE(Contains(run.out, folder / ("out." + format) + ": " + format + ", ")) << run.out;
        const Bitmap decoded = DecodeWithPlugin(ReadAll(folder / ("out." + format)));
        // The decoded bitmap must equal the original as the plug-in hands it over, compared as BMP
        // file bytes.
        EXPECT_EQ(BmpFileBytes(decoded), BmpFileBytes(AsHandedOver(bitmap))) << format;
    }
}

// A pack command that must be refused: IN and OUT in args become the input file and an output path
// in the folder, input gives the input's bytes, and reason is a part of the error.
struct PackRefusal {
    const char* name;
    std::vector<std::string> args;  // after "pack"; IN and OUT are replaced by paths
    std::function<Bytes()> input;
    const char* reason;
};

void PrintTo(const PackRefusal& c, std::ostream* os) { *os << c.name; }

class ToolPackRefusal : public ::testing::TestWithParam<PackRefusal> {};

TEST_P(ToolPackRefusal, SaysWhyAndWritesNothing) {
    TempFolder folder;
    const std::string in = folder.Write("in.bmp", GetParam().input());
    std::vector<std::string> args{"pack"};
    // Any other argument passes through unchanged.
    for (const std::string& arg : GetParam().args) args.push_back(arg == "IN" ? in : arg == "OUT" ? folder / "out" : arg);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, GetParam().reason)) << run.err;
    // in.bmp alone remains: no output, whole or partial, was created.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"in.bmp"}));
}

// Each case feeds pack a file named in.bmp: text, a BMP whose depth field was changed, or KMLZ
// data, which is refused as not a BMP despite the .bmp name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ToolPackRefusal,
    ::testing::Values(
        PackRefusal{"NotABmp", {"--to", "kmlz", "IN", "OUT"}, [] { return Bytes(80, 'P'); }, "not a BMP file"},
        PackRefusal{"RowsShortForThirtyTwoBits", {"--to", "kmlz", "IN", "OUT"},
                    [] {
                        // Offset 28 of a BMP file is its bits-per-pixel field; setting it to 32
                        // over rows sized for 16 bits leaves the rows too short for the header.
                        Bytes file = BmpFileBytes(MakeBitmap(4, 4, 16, Content::Flat, 1));
                        file[28] = 32;
                        return file;
                    },
                    "pixel rows"},
        PackRefusal{"AlreadyPacked", {"--to", "kmlz", "IN", "OUT"},
                    [] { return EncodeKmlz(MakeBitmap(4, 4, 24, Content::Flat, 1)); }, "not a BMP file"}),
    [](const ::testing::TestParamInfo<PackRefusal>& info) { return std::string(info.param.name); });

TEST(ToolPack, KeepsAnExistingOutputWithoutForce) {
    TempFolder folder;
    const std::string bmp = folder.Write("in.bmp", BmpFileBytes(MakeBitmap(4, 4, 24, Content::Flat, 1)));
    // A three-byte file already standing at the output path.
    const std::string out = folder.Write("out.gpc", Bytes{1, 2, 3});
    const ToolRun run = RunTool({"pack", "--to", "gpc", bmp, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "exists (use --force to replace it)")) << run.err;
    EXPECT_EQ(ReadAll(out), (Bytes{1, 2, 3}));
    EXPECT_EQ(RunTool({"pack", "--force", "--to", "gpc", bmp, out}).exitCode, 0);
    // With --force, the output becomes the GP encoding of the input, read and brought to 24 bits.
    EXPECT_EQ(ReadAll(out), EncodeGp(BitmapAtDepth(ReadBmp(ReadAll(bmp)), 24)));
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class ToolUsage : public ::testing::TestWithParam<UsageCase> {};

// Usage errors end with status 2, distinct from the 1 of a run whose files failed, with the reason
// and the usage text on stderr.
TEST_P(ToolUsage, ExitsWithStatus2AndTheUsage) {
    const ToolRun run = RunTool(GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, GetParam().reason)) << run.err;
    EXPECT_TRUE(Contains(run.err, "usage:")) << run.err;
    EXPECT_EQ(run.out, "");
}

// The cases cover both option forms, --to gpc and --to=gpc. -j 0 falls outside 1 to 256, and
// options that another command knows, such as --force for info or --png-compression for pack,
// count as unknown.
INSTANTIATE_TEST_SUITE_P(
    Lines, ToolUsage,
    ::testing::Values(UsageCase{"Nothing", {}, "no command"},
                      UsageCase{"UnknownCommand", {"show", "a.gpc"}, "unknown command 'show'"},
                      UsageCase{"NoFiles", {"convert", "--force"}, "no input files"},
                      UsageCase{"UnknownTarget", {"convert", "--to", "gif", "a.gpc"}, "not 'gif'"},
                      UsageCase{"PackWithoutTarget", {"pack", "a.bmp", "a.gpc"}, "pack needs --to"},
                      UsageCase{"PackThreeFiles", {"pack", "--to=gpc", "a", "b", "c"}, "one input picture"},
                      UsageCase{"NoJobs", {"convert", "-j", "0", "a.gpc"}, "-j takes a whole number from 1 to 256"},
                      UsageCase{"JobsNotANumber", {"convert", "--jobs=all", "a.gpc"}, "not 'all'"},
                      UsageCase{"UnknownPngCompression", {"convert", "--png-compression", "best", "a.gpc"},
                                "--png-compression takes fast, standard or small, not 'best'"},
                      UsageCase{"PngCompressionForBmp", {"convert", "--to=bmp", "--png-compression=small", "a.gpc"},
                                "--png-compression is for PNG output"},
                      UsageCase{"PngCompressionForPack", {"pack", "--to", "gpc", "--png-compression", "fast", "a", "b"},
                                "unknown option '--png-compression'"},
                      UsageCase{"OddDepth", {"pack", "--to", "kmlz", "--depth", "12", "a", "b"}, "--depth takes 8, 16 or 24"},
                      UsageCase{"GpAtEightBits", {"pack", "--to", "gpc", "--depth", "8", "a", "b"},
                                "GP holds 24-bit pictures only"},
                      UsageCase{"HelpForNothing", {"help", "show"}, "unknown command 'show'"},
                      UsageCase{"OptionWithoutValue", {"convert", "a.gpc", "-o"}, "-o needs a value"},
                      UsageCase{"ForeignOption", {"info", "--force", "a.gpc"}, "unknown option '--force'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(ToolHelp, VersionAndHelpForEachCommand) {
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // --version prints the program's version and the plug-in path it was built with, one per line.
    EXPECT_EQ(version.out, std::string("orvane ") + ORVANE_VERSION + "\nplug-in: " + ORVANE_PLUGIN_PATH + "\n");

    const ToolRun all = RunTool({"help"});
    EXPECT_EQ(all.exitCode, 0);
    // The general help names all three commands.
    for (const char* command : {"orvane info", "orvane convert", "orvane pack"}) EXPECT_TRUE(Contains(all.out, command));
    // Each command's help says what only it has, and is the same asked either way.
    for (const auto& [command, detail] : {std::pair<std::string, std::string>{"convert", "-j N"},
                                          {"convert", "--png-compression fast|standard|small"}, {"pack", "--depth 8|16|24"},
                                          {"info", "bits per pixel of each file"}}) {
        const ToolRun help = RunTool({"help", command});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(Contains(help.out, detail)) << help.out;
        // help X and X --help must print identical text.
        EXPECT_EQ(RunTool({command, "--help"}).out, help.out);
    }
    // Help for info must not mention pack's --depth.
    EXPECT_FALSE(Contains(RunTool({"help", "info"}).out, "--depth"));
}

TEST(ToolPlugin, LoadsTheFilterNamedByPluginAndRefusesOthers) {
    TempFolder folder;
    const std::string input = WriteInputs(folder, {StandardInputs()[0]})[0];
    // A copy of the built plug-in under another name, so --plugin must load from exactly the path
    // it is given.
    std::filesystem::copy_file(ORVANE_PLUGIN_PATH, folder / "other-filter.so");
    const ToolRun run = RunTool({"info", "--plugin", folder / "other-filter.so", input});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const ToolRun missing = RunTool({"convert", "--plugin", folder / "absent.so", input});
    // A plug-in that cannot be loaded gives status 2, as for usage mistakes.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(Contains(missing.err, "cannot load " + folder / "absent.so")) << missing.err;
    // The folder holds only the copied plug-in and the input: convert wrote no PNG.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"other-filter.so", "sun.gpc"}));
}

}  // namespace
