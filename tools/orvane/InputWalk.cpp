/*
 * Turns command-line names into ConvertInput records. A name that is not a folder passes through
 * as given, with its size. Folders are walked depth first: each folder's regular files are listed
 * sorted by name before its sorted subfolders are entered. Walked files carry their folder
 * relative to the named one, and a folder that cannot be read becomes an input holding the error.
 */
#include "tools/orvane/InputWalk.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // A size that cannot be read counts as 0 rather than failing the input.
    return error ? 0 : size;
}

// Appends the regular files below folder (subfolders after the files beside them, each sorted by name).
void Walk(const fs::path& top, const fs::path& folder, std::vector<ConvertInput>& inputs) {
    std::vector<fs::path> files, folders;
    std::error_code error;
    // Iteration stops at the first error; entries read before it are still listed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        // Links to folders are not followed (as find does not): one to a folder above would never end.
        if (it->is_directory(kindError)) {
            if (!it->is_symlink(kindError)) folders.push_back(it->path());
        } else if (it->is_regular_file(kindError)) {
            files.push_back(it->path());
        }
    }
    if (error) {
        ConvertInput failed;
        failed.path = folder.string();
        failed.error = "cannot read the folder: " + error.message();
        inputs.push_back(failed);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files) {
        ConvertInput input;
        input.path = file.string();
        // For top a and folder a/b/c this gives b/c; at the top itself it gives ".", which is
        // cleared below.
        input.subfolder = folder.lexically_relative(top).lexically_normal().string();
        if (input.subfolder == ".") input.subfolder.clear();
        input.fromWalk = true;
        input.size = SizeOf(file);
        inputs.push_back(input);
    }
    for (const fs::path& sub : folders) Walk(top, sub, inputs);
}

}  // namespace

std::vector<ConvertInput> CollectInputs(const std::vector<std::string>& named) {
    std::vector<ConvertInput> inputs;
    for (const std::string& path : named) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            Walk(path, path, inputs);
            continue;
        }
        ConvertInput input;
        input.path = path;
        input.size = SizeOf(path);
        inputs.push_back(input);
    }
    return inputs;
}
