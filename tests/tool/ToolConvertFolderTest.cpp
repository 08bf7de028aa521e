// orvane convert (native) over folder trees, with one job and with several: the same files, the
// same lines in the same order, the same exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tool/ConvertTreeRuns.h"
#include "tests/tool/ToolRunner.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ToolConvertFolder, ManyJobsGiveWhatOneJobGives) {
    TempFolder folder;
    ExpectJobsAgreeOnTree(folder, MakeConvertTree(folder, 24), 4);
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
