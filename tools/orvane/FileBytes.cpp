/*
 * Reads a file into a byte vector in 64 KiB chunks until the byte limit or end of file;
 * ReadFileBytes passes SIZE_MAX so that the whole file is read.
 */
#include "tools/orvane/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) { return ReadFileStart(path, SIZE_MAX); }

std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error("is a folder, not a file");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error(std::string("cannot open: ") + std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got;
    // Each read asks for at most what the limit leaves: with limit 100000 the second read asks for
    // 34464 bytes.
    while (bytes.size() < limit &&
           (got = std::fread(buffer, 1, std::min(sizeof buffer, limit - bytes.size()), file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool failed = std::ferror(file) != 0;
    // errno is taken before fclose runs, which could change it.
    const std::string reason = std::strerror(errno);
    std::fclose(file);
    if (failed) throw std::runtime_error("cannot read: " + reason);
    return bytes;
}
