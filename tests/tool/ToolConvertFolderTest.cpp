// orvane convert (native) over folder trees, with one job and with several: the same files, the
// same lines in the same order, the same exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tool/ConvertTreeRuns.h"
#include "tests/tool/TestPictures.h"
#include "tests/tool/PluginReference.h"
#include "tests/tool/ToolRunner.h"
#include "tools/encoders/BmpWriter.h"
#include "tools/encoders/GpEncoder.h"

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
    // Without -o, each picture's PNG is written beside it, at the path TreeOutput gives.
    const ToolRun first = RunTool({"convert", tree.root});
    EXPECT_EQ(first.exitCode, 1) << "the two pictures named a";
    for (const std::string& picture : tree.pictures) {
        ExpectPngShows(TreeOutput(tree.root, picture), TreePath(tree.root, picture));
    }

    // The PNGs written are no pictures for the plug-in: skipped; every picture's output exists.
    const ToolRun second = RunTool({"convert", "-v", tree.root});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.out, "");
    // The counts come from the tree's lists; with 3 others and 2 pictures, the summary must read
    // skipped 6, failed 4.
    EXPECT_TRUE(Contains(second.err, "orvane: converted 0, skipped " +
                                         std::to_string(tree.others.size() + tree.pictures.size() + 1) + ", failed " +
                                         std::to_string(tree.pictures.size() + 2) + ";"))
        << second.err;
}

TEST(ToolConvertFolder, ForceReplacesWhatAnEarlierRunWrote) {
    TempFolder folder;
    const ConvertTree tree = MakeConvertTree(folder, 3);
    // ASSERT ends the test here, since before would be meaningless if the first run ended with
    // another status.
    ASSERT_EQ(RunTool({"convert", "-o", folder / "out", "--to", "bmp", tree.root}).exitCode, 1);
    const std::map<std::string, Bytes> before = TreeFiles(folder / "out");
    const ToolRun again = RunTool({"convert", "--force", "-j", "3", "-o", folder / "out", "--to", "bmp", tree.root});
    EXPECT_EQ(again.exitCode, 1) << "the two pictures named a still collide";
    // Rewritten with three jobs and --force, the output folder must hold byte for byte what the
    // earlier run wrote.
    EXPECT_EQ(TreeFiles(folder / "out"), before);
    EXPECT_EQ(before.size(), tree.pictures.size() + 1);
}

TEST(ToolConvertFolder, TakesLinkedFilesAndDoesNotFollowLinkedFolders) {
    TempFolder folder;
    fs::create_directories(folder / "in");
    const std::string picture = folder.Write("in/x.gpc", EncodeGp(MakeBitmap(5, 3, 24, Content::Stripes, 5)));
    fs::create_symlink(picture, folder / "in/alias.gpc");
    // A folder link to its own parent: following it would walk the tree without end, and its x.gpc
    // would give a third output.
    fs::create_directory_symlink(folder / "in", folder / "in/loop");
    const ToolRun run = RunTool({"convert", "-o", folder / "out", folder / "in"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // stdout names each output on its own line, alias before x.
    EXPECT_EQ(run.out, folder / "out/alias.png" + "\n" + folder / "out/x.png" + "\n");
    EXPECT_EQ(folder.Names("out"), (std::set<std::string>{"alias.png", "x.png"}));
    // The link's output shows the same pixels as the picture it points at.
    ExpectPngShows(folder / "out/alias.png", picture);
}

struct InterruptCase {
    const char* name;
    const char* to;
    int pictures;
    std::int32_t width;
    Content content;
    int milliseconds;  // before Ctrl-C
    const char* pngCompression;  // PNG: the setting that keeps the threads busy long enough
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class ToolInterrupted : public ::testing::TestWithParam<InterruptCase> {};

// Ctrl-C in the middle of a run with several threads: the files written are whole pictures, and
// no temporary file is left. Writing BMP, the threads spend most of their time writing.
TEST_P(ToolInterrupted, LeavesNoTemporaryFile) {
    const InterruptCase& c = GetParam();
    TempFolder folder;
    fs::create_directories(folder / "in");
    for (int i = 0; i < c.pictures; ++i) {
        // Each picture is c.width by 500 at 24 bits, with the last argument varying with i.
        folder.Write("in/p" + std::to_string(i) + ".gpc", EncodeGp(MakeBitmap(c.width, 500, 24, c.content, 40u + i)));
    }
    std::vector<std::string> args{"convert", "-j", "2", "--to", c.to, "-o", folder / "out", folder / "in"};
    // Inserted right after convert, before the other options.
    if (c.pngCompression != nullptr) args.insert(args.begin() + 1, {"--png-compression", c.pngCompression});
    const ToolRun run = RunToolInterrupted(args, c.milliseconds);
    // 128 + 2 is the status of a process ended by signal 2, SIGINT; any other status means the run
    // finished or failed first.
    ASSERT_EQ(run.exitCode, 128 + 2) << "the run ended before the signal; it needs more pictures";
    for (const auto& [name, bytes] : TreeFiles(folder / "out")) {
        // A name containing .tmp is a partial file left by an interrupted write.
        ASSERT_EQ(name.find(".tmp"), std::string::npos) << name;
        // Each output's stem leads back to its input, for example out/p7.bmp to in/p7.gpc.
        const std::string input = folder / ("in/" + fs::path(name).stem().string() + ".gpc");
        if (std::string(c.to) == "png") {
            ExpectPngShows(folder / ("out/" + name), input);
        } else {
            // Byte-for-byte equality with the plug-in's decode, written as BMP, catches any
            // truncated file.
            EXPECT_EQ(bytes, BmpFileBytes(DecodeWithPlugin(ReadAll(input)))) << name;
        }
    }
}

// Png: 120 random pictures 700 wide at standard compression, interrupted after 400 ms. Bmp: 800
// flat pictures 1000 wide, interrupted after 100 ms.
INSTANTIATE_TEST_SUITE_P(Runs, ToolInterrupted,
                         ::testing::Values(InterruptCase{"Png", "png", 120, 700, Content::Random, 400, "standard"},
                                           InterruptCase{"Bmp", "bmp", 800, 1000, Content::Flat, 100, nullptr}),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

}  // namespace
