// Reads a file, or its start, into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Throws std::runtime_error with the system's reason when the file cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// At most the first limit bytes of the file, with the same errors.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit);
