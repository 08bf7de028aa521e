// The pictures that `orvane convert` is given: the files named on the command line, and every
// regular file below each named folder (walked recursively, names sorted, so that every run sees
// them in the same order; links to files are taken, links to folders inside a walk are not followed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ConvertInput {
    std::string path;
    std::string subfolder;   // from a walk: the folder below the named one that holds it ("" at its top)
    bool fromWalk = false;   // found in a folder: skipped, not failed, when the plug-in does not take it
    std::uintmax_t size = 0; // bytes, for the progress line
    std::string error;       // a folder that could not be read: reported as this input's failure
};

std::vector<ConvertInput> CollectInputs(const std::vector<std::string>& named);
