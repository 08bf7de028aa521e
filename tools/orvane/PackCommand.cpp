// orvane pack: PNG and BMP pictures packed as GP or KMLZ by our own encoders, at a depth that
// loses nothing.
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "tools/encoders/BmpWriter.h"
#include "tools/encoders/GpEncoder.h"
#include "tools/encoders/KmlzEncoder.h"
#include "tools/encoders/PackedBitmap.h"
#include "tools/orvane/AtomicFile.h"
#include "tools/orvane/Commands.h"
#include "tools/orvane/FileBytes.h"
#include "tools/orvane/OutputPath.h"
#include "tools/orvane/PictureReader.h"
#include "tools/orvane/Report.h"

namespace {

std::string Percent(std::size_t part, std::size_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

// Where -o DIR puts the packed input: its name with the extension that viewers offer to the
// plug-in for the format (.gpc, or .bmp for KMLZ).
std::string PackedPath(const std::string& input, const Options& options) {
    return OutputPath(input, options.outputDir, options.to == "gpc" ? ".gpc" : ".bmp");
}

// Packs one picture and returns the line that says what was written; throws with the reason.
std::string Pack(const std::string& input, const std::string& output, const Options& options) {
    std::error_code error;
    if (std::filesystem::equivalent(input, output, error)) {
        throw std::runtime_error("the output " + output + " would replace the input");
    }
    const SourcePicture picture = ReadPicture(ReadFileBytes(input));
    const int depth = options.depth != 0 ? options.depth : options.to == "gpc" ? 24 : NaturalDepth(picture);
    const Bitmap bitmap = BitmapAtDepth(picture, depth);
    const Bytes packed = options.to == "gpc" ? EncodeGp(bitmap) : EncodeKmlz(bitmap);
    WriteFileAtomically(output, packed, options.force);
    const std::size_t plain = BmpFileBytes(bitmap).size();
    return output + ": " + options.to + ", " + std::to_string(depth) + "-bit, " + std::to_string(packed.size()) +
           " bytes from a " + std::to_string(plain) + "-byte bitmap (" + Percent(packed.size(), plain) + ")\n";
}

}  // namespace

int RunPack(const Options& options) {
    std::vector<std::pair<std::string, std::string>> jobs;  // input, output
    if (options.outputDir.empty()) {
        jobs.emplace_back(options.files[0], options.files[1]);
    } else {
        MakeFolder(options.outputDir);
        for (const std::string& input : options.files) jobs.emplace_back(input, PackedPath(input, options));
    }
    int status = 0;
    std::set<std::string> written;
    for (const auto& [input, output] : jobs) {
        try {
            std::error_code error;
            const std::string key = std::filesystem::weakly_canonical(output, error).string();
            if (written.count(key) != 0) throw std::runtime_error(output + " was already written from another input in this run");
            std::fputs(Pack(input, output, options).c_str(), stdout);
            written.insert(key);
        } catch (const std::exception& e) {
            ReportFailure(input, e.what());
            status = 1;
        }
    }
    return status;
}
