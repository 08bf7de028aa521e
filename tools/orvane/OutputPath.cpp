/*
 * Swaps the input's extension and, given an output folder, keeps only the file name inside it;
 * MakeFolder judges success by the final is_directory check alone.
 */
#include "tools/orvane/OutputPath.h"

#include <filesystem>
#include <stdexcept>

std::string OutputPath(const std::string& input, const std::string& outputDir, const std::string& extension) {
    std::filesystem::path output(input);
    output.replace_extension(extension);
    if (!outputDir.empty()) output = std::filesystem::path(outputDir) / output.filename();
    return output.string();
}

void MakeFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code error;
    // Its error is ignored; only the check below decides.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) throw std::runtime_error("cannot make the folder " + folder);
}
