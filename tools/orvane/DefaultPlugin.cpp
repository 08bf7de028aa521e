/*
 * Finds the plug-in file: the platform's file name beside the running program, whose path comes
 * from GetModuleFileNameA on Windows and /proc/self/exe elsewhere. Outside Windows, the prefix's
 * lib/orvane copy is used when nothing sits beside the program. When the program's folder is
 * unknown, the bare file name is returned.
 */
#include "tools/orvane/DefaultPlugin.h"

#include <filesystem>

#ifdef _WIN32
#include "platform/Platform.h"
#else
#include <climits>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN64)
constexpr const char* kPluginName = "orvane01.sph";
#elif defined(_WIN32)
constexpr const char* kPluginName = "orvane01.spi";
#else
constexpr const char* kPluginName = "orvane01.so";
#endif

// The folder of the running program, or empty when the system does not say.
std::filesystem::path ProgramFolder() {
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the name was cut short, so it is treated as unknown, like a
    // failure.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::filesystem::path(std::string(path, length)).parent_path();
#else
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::filesystem::path(std::string(path, static_cast<std::size_t>(length))).parent_path();
#endif
}

}  // namespace

std::string DefaultPluginPath() {
    const std::filesystem::path folder = ProgramFolder();
    if (folder.empty()) return kPluginName;
    const std::filesystem::path beside = folder / kPluginName;
#ifndef _WIN32
    // Installed under a prefix: PREFIX/bin/orvane and PREFIX/lib/orvane/orvane01.so.
    const std::filesystem::path installed = folder.parent_path() / "lib" / "orvane" / kPluginName;
    std::error_code error;
    // Both checks share one error_code, and a check that fails counts as absent, so the copy
    // beside the program wins whenever in doubt.
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
        return installed.string();
    }
#endif
    return beside.string();
}
