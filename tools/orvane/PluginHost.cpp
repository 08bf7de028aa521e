/*
 * Loads the plug-in library and accepts it only when GetPluginInfo(0) starts with 00IN. Recognises
 * zero-pads the file's start to 2048 bytes for IsSupported. Describe and Decode first refuse
 * empty, oversized or unrecognised files, then pass the whole buffer with the memory flag to
 * GetPictureInfo or GetPicture, turning a nonzero result into an exception that carries
 * ResultText.
 */
#include "tools/orvane/PluginHost.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/PictureBlocks.h"
#include "tools/orvane/ResultText.h"

namespace {

// Passed as the flag that marks the first argument as a buffer rather than a file name.
constexpr unsigned int kFromMemory = 1;
// The size is passed as a signed 32-bit integer, so larger files are refused before the cast.
constexpr std::size_t kMaxInput = 0x7FFFFFFF;

void CheckInputSize(const Bytes& file) {
    if (file.empty()) throw std::runtime_error("the file is empty");
    if (file.size() > kMaxInput) throw std::runtime_error("the file is too large for the plug-in");
}

}  // namespace

PluginHost::PluginHost(const std::string& path) : path(path) {
    std::string error;
    library = PluginLibrary::Load(path, &error);
    if (!library) throw std::runtime_error(error);
    char version[8] = {};
    // Only the first four characters must be 00IN; the rest of the answer is ignored.
    if (library->Api().GetPluginInfo(0, version, sizeof version) <= 0 || std::strncmp(version, "00IN", 4) != 0) {
        throw std::runtime_error(path + " is not an import filter (its interface version is not 00IN)");
    }
}

bool PluginHost::Recognises(const std::string& name, const Bytes& file) const {
    if (file.empty()) return false;
    Bytes probe(kRecognitionBytes, 0);
    // A 100-byte file gives its 100 bytes followed by 1948 zeros.
    std::copy_n(file.begin(), std::min(file.size(), kRecognitionBytes), probe.begin());
    return library->Api().IsSupported(name.c_str(), reinterpret_cast<ULONG_PTR>(probe.data())) != 0;
}

void PluginHost::CheckRecognised(const std::string& name, const Bytes& file) const {
    CheckInputSize(file);
    if (!Recognises(name, file)) throw std::runtime_error("not a picture that the plug-in recognises");
}

PictureInfo PluginHost::Describe(const std::string& name, const Bytes& file) const {
    CheckRecognised(name, file);
    PictureInfo info{};
    const int result = library->Api().GetPictureInfo(reinterpret_cast<LPCSTR>(file.data()),
                                                     static_cast<std::int32_t>(file.size()), kFromMemory, &info);
    if (result != 0) throw std::runtime_error(ResultText(result));
    ReleaseTextInfo(info);
    return info;
}

UprightPicture PluginHost::Decode(const std::string& name, const Bytes& file) const {
    CheckRecognised(name, file);
    HLOCAL info = nullptr;
    HLOCAL pixels = nullptr;
    const int result = library->Api().GetPicture(reinterpret_cast<LPCSTR>(file.data()),
                                                 static_cast<std::int32_t>(file.size()), kFromMemory, &info, &pixels,
                                                 nullptr, 0);
    if (result != 0) throw std::runtime_error(ResultText(result));
    std::string problem;
    UprightPicture picture = UprightPicture::FromBlocks(info, pixels, &problem);
    // FromBlocks reports blocks that disagree through an empty picture and the reason in problem.
    if (picture.Empty()) throw std::runtime_error(problem);
    return picture;
}
