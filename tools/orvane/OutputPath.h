// Where `orvane convert` and `orvane pack -o` write: the input's name with the new extension, in
// the output folder when one is given, else beside the input.
#pragma once

#include <string>

std::string OutputPath(const std::string& input, const std::string& outputDir, const std::string& extension);

// Makes folder and the folders above it when missing (other threads may make them at the same
// time); throws std::runtime_error when it is not a folder afterwards. An empty path is the
// current folder.
void MakeFolder(const std::string& folder);
