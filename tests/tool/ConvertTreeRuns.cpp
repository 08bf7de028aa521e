/*
 * Runs the converter over a ConvertTree twice, with one job and with several, and checks the runs
 * against each other and against what the tree predicts. Both output folders get the blocker
 * first. The parallel run's output is compared after its folder path is swapped for the serial
 * one's and its timed summary line is cut off. ExpectPngShows uses the plug-in's decoding of the
 * packed source as the reference for each written PNG.
 */
#include "tests/tool/ConvertTreeRuns.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tool/PluginReference.h"
#include "tests/tool/PngReader.h"
#include "tests/tool/ToolRunner.h"

namespace {

// The lines of text but the last, which is the summary with its time.
std::string AllButTheSummary(const std::string& text) {
    // The summary is searched for from the end; text without one is returned whole.
    const std::size_t summary = text.rfind("orvane: converted ");
    return summary == std::string::npos ? text : text.substr(0, summary);
}

}  // namespace

void ExpectPngShows(const std::string& png, const std::string& packed) {
    const ReadPng read = ReadPngFile(png);
    // ASSERT only leaves this helper, so the caller's loop goes on to the next picture.
    ASSERT_TRUE(read.ok) << png << " is not a readable PNG";
    EXPECT_EQ(read.rgb, UprightRgb(DecodeWithPlugin(ReadAll(packed)))) << png;
}

void ExpectJobsAgreeOnTree(const TempFolder& folder, const ConvertTree& tree, int jobs) {
    const std::string one = folder / "one", many = folder / "many";
    BlockOutput(tree, one);
    BlockOutput(tree, many);

    const ToolRun serial = RunTool({"convert", "-v", "-j", "1", "-o", one, tree.root});
    const ToolRun parallel = RunTool({"convert", "-v", "-j", std::to_string(jobs), "-o", many, tree.root});

    // Both runs exit with 1 because the colliding and the blocked picture fail.
    EXPECT_EQ(serial.exitCode, 1);
    EXPECT_EQ(parallel.exitCode, 1);
    // With the folder path swapped, equal lines in equal order show that several jobs still report
    // in walk order.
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
    // The collision is reported before the blocker because a.gpc comes first in the walk.
    EXPECT_EQ(AllButTheSummary(serial.err),
              "orvane: " + TreePath(tree.root, tree.collides) + ": " + TreeOutput(one, tree.collides) +
                  " was already written from another input in this run\n" + "orvane: " +
                  TreePath(tree.root, tree.blocked) + ": " + TreeOutput(one, tree.blocked) +
                  " exists (use --force to replace it)\n");
    // "failed 2" counts the colliding and the blocked picture; the expected text stops before the
    // time.
    const std::string summary = "orvane: converted " + std::to_string(tree.pictures.size()) + ", skipped " +
                                std::to_string(tree.others.size()) + ", failed 2; read ";
    EXPECT_NE(serial.err.find(summary), std::string::npos) << serial.err;
    EXPECT_NE(parallel.err.find(summary), std::string::npos) << parallel.err;
    // The extra file is the blocker.
    EXPECT_EQ(TreeFiles(one).size(), tree.pictures.size() + 1) << "the pictures and the blocker, no temporary files";
    // The blocker keeps its bytes because no --force was given.
    EXPECT_EQ(ReadAll(TreeOutput(one, tree.blocked)), (Bytes{'k', 'e', 'e', 'p'}));
}
