// The Windows build orvane.exe, run under Wine beside the real orvane01.spi or orvane01.sph as a
// user runs it. Each start of a Windows program is slow there, so each test is one run that checks
// several things.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "orvane/Version.h"
#include "tests/tool/CollectionConvert.h"
#include "tests/tool/ConvertTreeRuns.h"
#include "tests/tool/PackCheck.h"
#include "tests/tool/PackInputs.h"
#include "tests/tool/PluginReference.h"
#include "tests/tool/PngReader.h"
#include "tests/tool/TestPictures.h"
#include "tests/tool/ToolInputs.h"
#include "tests/tool/ToolRunner.h"
#include "tools/encoders/BmpWriter.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The file name without folder and extension, e.g. "a/true.bmp" gives "true".
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// One run: a broken file first, then the standard inputs, with out/true.png already present. The
// broken file is refused, the existing output is kept, every other input is still converted, and
// the exit code is 1.
TEST(WineTool, ConvertWritesUprightPngsKeepsExistingOutputsAndGoesOnAfterFailures) {
    TempFolder folder;
    std::vector<std::string> inputs = WriteInputs(folder, StandardInputs());
    const std::string broken = folder.Write("broken.gpc", Bytes(100, 'x'));
    std::filesystem::create_directory(folder / "out");
    // A file already in place for the input whose stem is "true"; it must still hold these four
    // bytes afterwards.
    folder.Write("out/true.png", Bytes{'k', 'e', 'e', 'p'});
    std::vector<std::string> args{"convert", "-o", folder / "out", broken};
    args.insert(args.end(), inputs.begin(), inputs.end());

    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "orvane: " + broken + ": not a picture that the plug-in recognises")) << run.err;
    EXPECT_TRUE(Contains(run.err, "true.png exists (use --force to replace it)")) << run.err;
    EXPECT_EQ(ReadAll(folder / "out/true.png"), (Bytes{'k', 'e', 'e', 'p'}));
    for (const std::string& input : inputs) {
        // That input's output was refused, so there is no PNG of its own to check.
        if (Stem(input) == "true") continue;
        const ReadPng png = ReadPngFile(folder / ("out/" + Stem(input) + ".png"));
        ASSERT_TRUE(png.ok) << input;
        // The reference is the plug-in's own decoding of the same input file.
        const Bitmap decoded = DecodeWithPlugin(ReadAll(input));
        EXPECT_EQ(png.width, decoded.header.biWidth) << input;
        EXPECT_EQ(png.rgb, UprightRgb(decoded)) << input;
        // 8-bit pictures become palette PNGs of the entries the pixels use, as natively.
        EXPECT_EQ(png.palette, decoded.header.biBitCount == 8) << input;
        if (decoded.header.biBitCount == 8) {
            EXPECT_EQ(png.paletteEntries, UsedEntries(decoded)) << input;
        }
    }
    // One file per input: the kept true.png stands for its input, and nothing is added for the
    // broken file.
    EXPECT_EQ(folder.Names("out").size(), inputs.size()) << "nothing for the broken file, no temporary files";
}

// Every kind of picture at every depth, at every --png-compression, through stb's writer over zlib
// and the imaging component: the same pixels as the plug-in delivers, palettes of the used entries.
TEST(WineTool, EveryPngCompressionKeepsEveryPixelOfEveryKind) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteCollectionInputs(folder);
    for (const std::string compression : {"", "standard", "small"}) {
        // Labels any failure inside with the compression being checked.
        SCOPED_TRACE("--png-compression " + compression);
        ExpectConvertKeepsEveryPixel(folder, inputs, compression);
    }
}

TEST(WineTool, ConvertWithForceReplacesAndWritesBmp) {
    TempFolder folder;
    const std::vector<ToolInput> inputs = StandardInputs();
    const std::vector<std::string> paths = WriteInputs(folder, inputs);
    std::filesystem::create_directory(folder / "out");
    folder.Write("out/band.bmp", Bytes{'o', 'l', 'd'});

    // paths[1] and paths[2] are inputs[1] and inputs[2], whose stems give band.bmp and eight.bmp;
    // --force lets the run replace the existing band.bmp.
    const ToolRun run = RunTool({"convert", "--force", "--to", "bmp", "-o", folder / "out", paths[1], paths[2]});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compared byte for byte with what the BMP writer makes of the bitmap as the plug-in hands it
    // over.
    EXPECT_EQ(ReadAll(folder / "out/band.bmp"), BmpFileBytes(AsHandedOver(inputs[1].bitmap)));
    EXPECT_EQ(ReadAll(folder / "out/eight.bmp"), BmpFileBytes(AsHandedOver(inputs[2].bitmap)));
    EXPECT_EQ(folder.Names("out").size(), 2u);
}

TEST(WineTool, PackWritesAKmlzFileThatThePluginDecodes) {
    TempFolder folder;
    const Bitmap bitmap = MakeBitmap(21, -6, 16, Content::Gradient, 12);
    const std::string in = folder.Write("in.bmp", BmpFileBytes(bitmap));
    const ToolRun run = RunTool({"pack", "--to", "kmlz", in, folder / "packed.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "packed.bmp: kmlz, ")) << run.out;
    // The packed file is decoded by the plug-in itself and compared byte for byte as a BMP file.
    EXPECT_EQ(BmpFileBytes(DecodeWithPlugin(ReadAll(folder / "packed.bmp"))), BmpFileBytes(AsHandedOver(bitmap)));
}

TEST(WineTool, InfoDescribesFilesAndFailsForTheUnsupported) {
    TempFolder folder;
    const std::vector<std::string> inputs = WriteInputs(folder, StandardInputs());
    const std::string text = folder.Write("notes.txt", Bytes(50, 'n'));
    // The unsupported file sits between two good ones, so the run must report it and still
    // describe the third input.
    const ToolRun run = RunTool({"info", inputs[1], text, inputs[3]});
    EXPECT_EQ(run.exitCode, 1);
    // Exactly two lines, in argument order, and nothing else on standard output.
    EXPECT_EQ(run.out, inputs[1] + ": gpc, width 10, height -5, 24 bits per pixel\n" + inputs[3] +
                           ": kmlz, width 11, height -4, 16 bits per pixel\n");
    // Exactly one error line, and the exit code is 1 because one file failed.
    EXPECT_EQ(run.err, "orvane: " + text + ": not a picture that the plug-in recognises\n");
}

TEST(WineTool, ConvertOfAFolderTreeWithSeveralJobsGivesWhatOneJobGives) {
    TempFolder folder;
    ExpectJobsAgreeOnTree(folder, MakeConvertTree(folder, 9), 3);
}

// Every PNG and BMP form in one run for each format: each packed file decodes through the .spi to
// the input's pixels, at the depth that keeps them.
TEST(WineTool, PackTakesEveryInputFormLosingNothing) {
    TempFolder folder;
    const std::vector<PackInput> inputs = PackInputs();
    std::vector<std::string> paths;
    for (const PackInput& input : inputs) paths.push_back(folder.Write(input.name, input.file));
    // One run per format, each taking every input, to keep the number of slow program starts under
    // Wine low.
    for (const std::string format : {"kmlz", "gpc"}) {
        std::vector<std::string> args{"pack", "--to", format, "-o", folder / format};
        args.insert(args.end(), paths.begin(), paths.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Every form must pack without any message on standard error.
        EXPECT_EQ(run.err, "");
        for (const PackInput& input : inputs) {
            const std::string stem = std::filesystem::path(input.name).stem().string();
            // gpc outputs keep .gpc, and kmlz outputs are written as .bmp.
            const std::string packed = folder / (format + "/" + stem + (format == std::string("gpc") ? ".gpc" : ".bmp"));
            ExpectPackedShows(packed, input, format == std::string("gpc") ? 24 : input.kmlzBits);
        }
    }
}

TEST(WineTool, PackRefusesWithTheReasonAndWritesNothing) {
    TempFolder folder;
    // Three runs, indexed by depth/8: 0 (no --depth), 8 and 16. Each refusal's depth must be one
    // of these three, or the index falls outside the array.
    std::vector<std::string> args[3] = {{"pack", "--to", "kmlz", "-o", folder / "out"},
                                        {"pack", "--to", "kmlz", "--depth", "8", "-o", folder / "out"},
                                        {"pack", "--to", "kmlz", "--depth", "16", "-o", folder / "out"}};
    const std::vector<PackRefusalInput> refusals = PackRefusals();
    for (const PackRefusalInput& refusal : refusals) {
        // The written path is added to the run for that refusal's depth.
        args[refusal.depth / 8].push_back(folder.Write(refusal.name, refusal.file));
    }
    std::string err;
    for (const std::vector<std::string>& run : args) {
        const ToolRun result = RunTool(run);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.out, "");
        // Error text from all three runs is joined, so each refusal can be looked up without
        // knowing which run reported it.
        err += result.err;
    }
    for (const PackRefusalInput& refusal : refusals) {
        // folder / refusal.name is the same path that Write returned and passed to the tool.
        EXPECT_TRUE(Contains(err, "orvane: " + (folder / refusal.name) + ": ")) << refusal.name << "\n" << err;
        EXPECT_TRUE(Contains(err, refusal.reason)) << refusal.name << "\n" << err;
    }
    // No run wrote anything into out.
    EXPECT_EQ(folder.Names("out"), std::set<std::string>{});
}

TEST(WineTool, VersionNamesTheToolAndItsPlugin) {
    const ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The version line, then "plug-in: " on the next line, followed somewhere by the plug-in's
    // path.
    EXPECT_TRUE(Contains(run.out, std::string("orvane ") + ORVANE_VERSION + "\nplug-in: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, ORVANE_PLUGIN_PATH)) << run.out;
    EXPECT_FALSE(Contains(run.out, "(missing)")) << run.out;
}

}  // namespace
