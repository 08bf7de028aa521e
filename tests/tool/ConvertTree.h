// A folder tree as people keep pictures: packed pictures at several levels, files that are no
// pictures (text, a PNG, an empty file), two pictures whose outputs would have the same name, and
// one whose output already exists in the output folder. For the folder-walking convert tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/tool/TempFolder.h"

struct ConvertTree {
    std::string root;                   // the folder to convert
    std::vector<std::string> pictures;  // paths below root of the pictures that are converted
    std::vector<std::string> others;    // paths below root of the files that are skipped
    std::string collides;               // below root: its output was already written from another picture
    std::string blocked;                // below root: its output exists before the run
};

// Makes the tree as folder/in with `extra` more pictures in in/many.
ConvertTree MakeConvertTree(const TempFolder& folder, int extra);

// Puts the file that blocks tree.blocked's output into outputDir.
void BlockOutput(const ConvertTree& tree, const std::string& outputDir);

// The path of a file below folder (given with /), written as the system writes paths.
std::string TreePath(const std::string& folder, const std::string& relative);

// The output of a picture below root when converted into outputDir: the same path with ".png".
std::string TreeOutput(const std::string& outputDir, const std::string& picture);

// text with every occurrence of from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// Every file below dir by its path relative to dir (with / between names), with its bytes.
std::map<std::string, Bytes> TreeFiles(const std::string& dir);
