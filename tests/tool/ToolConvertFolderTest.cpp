// orvane convert (native) over folder trees, with one job and with several: the same files, the
// same lines in the same order, the same exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/ConvertTree.h"
#include "tests/tool/PluginReference.h"
#include "tests/tool/PngReader.h"
#include "tests/tool/ToolRunner.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of text but the last, which is the summary with its time.
std::string AllButTheSummary(const std::string& text) {
    const std::size_t summary = text.rfind("orvane: converted ");
    return summary == std::string::npos ? text : text.substr(0, summary);
}

void ExpectPngShows(const std::string& png, const std::string& packed) {
    const ReadPng read = ReadPngFile(png);
    ASSERT_TRUE(read.ok) << png << " is not a readable PNG";
    EXPECT_EQ(read.rgb, UprightRgb(DecodeWithPlugin(ReadAll(packed)))) << png;
}

TEST(ToolConvertFolder, ManyJobsGiveWhatOneJobGives) {
    TempFolder folder;
    const ConvertTree tree = MakeConvertTree(folder, 24);
    const std::string one = folder / "one", many = folder / "many";
    BlockOutput(tree, one);
    BlockOutput(tree, many);

    const ToolRun serial = RunTool({"convert", "-v", "-j", "1", "-o", one, tree.root});
    const ToolRun parallel = RunTool({"convert", "-v", "-j", "4", "-o", many, tree.root});

    EXPECT_EQ(serial.exitCode, 1);
    EXPECT_EQ(parallel.exitCode, 1);
    EXPECT_EQ(Replaced(parallel.out, many, one), serial.out);
    EXPECT_EQ(Replaced(AllButTheSummary(parallel.err), many, one), AllButTheSummary(serial.err));
    EXPECT_EQ(TreeFiles(many), TreeFiles(one));

    // What the one-job run did: each picture in its place, in walk order; the others skipped.
    std::string expectedOut;
    for (const std::string& picture : tree.pictures) {
        expectedOut += TreeOutput(one, picture) + "\n";
        ExpectPngShows(TreeOutput(one, picture), TreePath(tree.root, picture));
    }
    EXPECT_EQ(serial.out, expectedOut);
    const std::string collides = TreePath(tree.root, tree.collides);
    const std::string blocked = TreePath(tree.root, tree.blocked);
    EXPECT_EQ(AllButTheSummary(serial.err),
              "orvane: " + collides + ": " + TreeOutput(one, tree.collides) +
                  " was already written from another input in this run\n" + "orvane: " + blocked + ": " +
                  TreeOutput(one, tree.blocked) + " exists (use --force to replace it)\n");
    const std::string summary = "orvane: converted " + std::to_string(tree.pictures.size()) + ", skipped " +
                                std::to_string(tree.others.size()) + ", failed 2; read ";
    EXPECT_TRUE(Contains(serial.err, summary)) << serial.err;
    EXPECT_TRUE(Contains(parallel.err, summary)) << parallel.err;
    EXPECT_EQ(TreeFiles(one).size(), tree.pictures.size() + 1) << "the pictures and the blocker, no temporary files";
    EXPECT_EQ(ReadAll(TreeOutput(one, tree.blocked)), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST(ToolConvertFolder, WithoutAnOutputFolderWritesBesideEachPictureAndSkipsThemNextTime) {
    TempFolder folder;
    const ConvertTree tree = MakeConvertTree(folder, 2);
    const ToolRun first = RunTool({"convert", tree.root});
    EXPECT_EQ(first.exitCode, 1) << "the two pictures named a";
    for (const std::string& picture : tree.pictures) {
        ExpectPngShows(TreeOutput(tree.root, picture), TreePath(tree.root, picture));
    }

    // The PNGs written are no pictures for the plug-in: skipped; every picture's output exists.
    const ToolRun second = RunTool({"convert", "-v", tree.root});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(Contains(second.err, "orvane: converted 0, skipped " +
                                         std::to_string(tree.others.size() + tree.pictures.size() + 1) + ", failed " +
                                         std::to_string(tree.pictures.size() + 2) + ";"))
        << second.err;
}

TEST(ToolConvertFolder, ForceReplacesWhatAnEarlierRunWrote) {
    TempFolder folder;
    const ConvertTree tree = MakeConvertTree(folder, 3);
    ASSERT_EQ(RunTool({"convert", "-o", folder / "out", "--to", "bmp", tree.root}).exitCode, 1);
    const std::map<std::string, Bytes> before = TreeFiles(folder / "out");
    const ToolRun again = RunTool({"convert", "--force", "-j", "3", "-o", folder / "out", "--to", "bmp", tree.root});
    EXPECT_EQ(again.exitCode, 1) << "the two pictures named a still collide";
    EXPECT_EQ(TreeFiles(folder / "out"), before);
    EXPECT_EQ(before.size(), tree.pictures.size() + 1);
}

}  // namespace
