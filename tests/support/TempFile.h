// A file in the temporary folder that is removed when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/Fixtures.h"

class TempFile {
public:
    explicit TempFile(const Bytes& content);
    // content written `at` bytes into the file, after a hole that the file system need not store:
    // a picture far into a file (beyond 4 GB) without the disk space.
    TempFile(const Bytes& content, std::int64_t at);
    // A file whose name ends with a UTF-16 suffix, one that no single ANSI code page may spell.
    TempFile(const Bytes& content, const std::u16string& suffix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // The narrow path, for files made without a suffix.
    const std::string& Path() const { return narrow; }
    std::u16string Utf16Path() const { return path.u16string(); }

private:
    std::filesystem::path path;
    std::string narrow;
};
