/*
 * Creates uniquely named files in the system temporary folder, writes the given bytes into them,
 * and deletes them in the destructor. UniquePath builds each name from the process id and a
 * per-process atomic counter, so parallel test processes and threads never collide. Each
 * constructor first picks a path and then writes it, either through a truncating stream or, for a
 * far offset, through the platform's file calls. Write failures throw, while removal failures are
 * swallowed.
 */
#include "tests/support/TempFile.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

#include "platform/Platform.h"

#ifdef _WIN32
#include <process.h>
#define ORVANE_PID _getpid()
#else
#include <unistd.h>
#define ORVANE_PID getpid()
#endif

namespace {

std::filesystem::path UniquePath(const std::u16string& suffix) {
    static std::atomic<int> counter{0};
    const std::string stem = "orvane-test-" + std::to_string(ORVANE_PID) + "-" + std::to_string(counter++);
    return std::filesystem::temp_directory_path() / (std::filesystem::path(stem).u16string() + suffix + u".bin");
}

void WriteWhole(const std::filesystem::path& path, const Bytes& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    // Checking the flush also catches a file that never opened, because such a stream fails every
    // operation.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

TempFile::TempFile(const Bytes& content) : path(UniquePath(u"")), narrow(path.string()) { WriteWhole(path, content); }

// narrow stays empty here, since a UTF-16 suffix may have no narrow spelling; only Utf16Path
// applies to these files.
TempFile::TempFile(const Bytes& content, const std::u16string& suffix) : path(UniquePath(suffix)) {
    WriteWhole(path, content);
}

TempFile::TempFile(const Bytes& content, std::int64_t at) : path(UniquePath(u"")), narrow(path.string()) {
    // Through the platform's own file calls: its offsets are 64-bit on every build.
    HANDLE file = CreateFileA(narrow.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + narrow);
    LARGE_INTEGER offset;
    offset.QuadPart = at;
    DWORD written = 0;
    const bool ok = SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) &&
                    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                    written == content.size();
    CloseHandle(file);
    if (!ok) throw std::runtime_error("cannot write " + narrow);
}

TempFile::~TempFile() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
