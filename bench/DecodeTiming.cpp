// The native side of the browser build's benchmark (bench/web-bench.mjs). `write` writes the
// benchmark's pictures into DIR (a JSON line for each: file, name). `time` decodes each FILE the way
// orvane.mjs does, natively: from the file's bytes in memory through DecodePicture and the
// PixelExpander into new RGBA rows, again and again for at least MILLISECONDS; a JSON line for each:
// file, pixels, the least CPU time of one decode in milliseconds, and a 32-bit FNV-1a of the
// RGBA rows, which the module's must equal.
//
//     orvane_decode_timing write DIR
//     orvane_decode_timing time MILLISECONDS FILE...
#include <algorithm>
#include <iterator>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchPictures.h"
#include "decoders/DecodePicture.h"
#include "decoders/PixelExpander.h"

namespace fs = std::filesystem;

namespace {

// The process's CPU time in milliseconds: on a machine shared with other work, what the decode
// itself costs, whoever else waits for the processor.
double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::uint32_t Fnv1a32(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t h = 0x811C9DC5u;
    for (std::size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 0x01000193u;
    return h;
}

// What one decode hands back, as the module's does: new RGBA rows, top row first.
std::unique_ptr<std::uint8_t[]> DecodeToRgba(const Bytes& file, std::size_t* size) {
    const DecodedPicture decoded = DecodePicture(file.data(), file.size());
    if (decoded.error != PictureError::None) return nullptr;
    const PixelExpander expander(decoded.picture, ExpandedFormat::Rgba);
    *size = expander.RowBytes() * static_cast<std::size_t>(decoded.picture.Height());
    std::unique_ptr<std::uint8_t[]> rgba(new std::uint8_t[*size]);
    expander.ExpandRows(rgba.get(), expander.RowBytes());
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "write" && argc == 3) {
        const fs::path dir = argv[2];
        fs::create_directories(dir);
        for (const BenchPicture& picture : MakeBenchPictures()) {
            std::string stem = picture.name;
            std::replace(stem.begin(), stem.end(), ' ', '-');
            const fs::path file = dir / (stem + (picture.format == PackedFormat::Gp ? ".gpc" : ".bmp"));
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(picture.file.data()), static_cast<std::streamsize>(picture.file.size()));
            std::printf("{\"file\": \"%s\", \"name\": \"%s\"}\n", file.c_str(), picture.name.c_str());
        }
        return 0;
    }
    if (command != "time" || argc < 4) {
        std::fprintf(stderr, "usage: %s write DIR | %s time MILLISECONDS FILE...\n", argv[0], argv[0]);
        return 2;
    }
    const double minimum = std::stod(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t size = 0;
        const std::unique_ptr<std::uint8_t[]> first = DecodeToRgba(file, &size);
        if (!first) {
            std::fprintf(stderr, "%s: does not decode\n", argv[i]);
            return 1;
        }
        // At least 5 decodes and that many milliseconds of them; the best.
        double best = 1e300;
        double total = 0;
        for (int n = 0; n < 5 || total < minimum; ++n) {
            const double start = CpuMilliseconds();
            std::size_t ignored = 0;
            const std::unique_ptr<std::uint8_t[]> rgba = DecodeToRgba(file, &ignored);
            const double ms = CpuMilliseconds() - start;
            best = std::min(best, ms);
            total += ms;
        }
        std::printf("{\"file\": \"%s\", \"pixels\": %zu, \"ms\": %.4f, \"fnv\": %u}\n", argv[i], size / 4, best,
                    Fnv1a32(first.get(), size));
        std::fflush(stdout);
    }
    return 0;
}
