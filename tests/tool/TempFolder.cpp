/*
 * Gives each test its own folder under the system temporary folder, named from a clock reading and
 * a process-wide counter, and deletes it with its contents when the TempFolder is destroyed. The
 * other members write, list and read files by path.
 */
#include "tests/tool/TempFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

TempFolder::TempFolder() {
    // Shared by every TempFolder in the process, so two folders made within one clock tick still
    // get different names.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The clock keeps apart test processes that run side by side.
    path = std::filesystem::temp_directory_path() /
           ("orvane-tool-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, error);
}

std::string TempFolder::Write(const std::string& name, const Bytes& bytes) const {
    const std::string file = (path / name).string();
    WriteFile(file, bytes);
    return file;
}

void TempFolder::WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> TempFolder::Names(const std::string& subfolder) const {
    std::set<std::string> names;
    std::error_code error;
    // With error_code, a missing subfolder gives an empty set instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(path / subfolder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
