// What `orvane convert` costs on a folder of a few hundred pictures of the benchmark's kinds: the
// tool with one job and with one job for each core, against the same pictures' decode alone, and
// the share of the PNG writing. Not a test; prints a Markdown table.
//
//     orvane_convert_bench [--pictures N] [--rounds R] [--tool COMMAND...]
//
// --tool runs another build of the tool (for example `wine build/win32/orvane.exe`) for the tool
// lines; the decode and PNG lines are always this build's, in this process.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPictures.h"
#include "tools/orvane/FileBytes.h"
#include "tools/orvane/PluginHost.h"
#include "tools/orvane/PngWriter.h"
#include "tools/orvane/UprightImage.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A quarter of the benchmark's full sides: pictures as a collection holds them, a few hundred KB each.
constexpr std::int32_t kWidth = 480;
constexpr std::int32_t kHeight = 270;
constexpr int kPerFolder = 50;

struct Collection {
    std::vector<std::string> files;
    double decodedMegabytes = 0;
    double fileMegabytes = 0;
};

// Natural pictures of the four kinds, each written again and again in folders of kPerFolder.
Collection WriteCollection(const fs::path& root, int count) {
    std::vector<BenchPicture> kinds;
    for (const std::uint16_t bits : {24, 8, 16}) {
        const Bitmap bitmap = DrawPicture(kWidth, kHeight, bits, Look::Natural);
        if (bits == 24) kinds.push_back(PackPicture(bitmap, PackedFormat::Gp, Look::Natural));
        kinds.push_back(PackPicture(bitmap, PackedFormat::Kmlz, Look::Natural));
    }
    Collection collection;
    for (int i = 0; i < count; ++i) {
        const BenchPicture& kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
        const fs::path folder = root / ("set" + std::to_string(i / kPerFolder));
        fs::create_directories(folder);
        const fs::path file = folder / ("p" + std::to_string(i) + (kind.format == PackedFormat::Gp ? ".gpc" : ".bmp"));
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kind.file.data()),
                                                    static_cast<std::streamsize>(kind.file.size()));
        collection.files.push_back(file.string());
        collection.decodedMegabytes += static_cast<double>(kind.decodedBytes) / 1e6;
        collection.fileMegabytes += static_cast<double>(kind.file.size()) / 1e6;
    }
    return collection;
}

// The median of rounds timings of run, in seconds.
double Median(int rounds, const std::function<void()>& run) {
    std::vector<double> seconds;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Runs argv to its end; the exit status (-1 when it could not start), and its CPU seconds added to cpu.
int Spawn(const std::vector<std::string>& argv, double* cpu) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    *cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Line {
    std::string name;
    double seconds;
    double cpuSeconds = 0;  // the tool's CPU time in one round (0: not measured)
};

}  // namespace

int main(int argc, char** argv) {
    int pictures = 300;
    int rounds = 3;
    std::vector<std::string> tool{ORVANE_TOOL_PATH};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pictures" && i + 1 < argc) {
            pictures = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--tool" && i + 1 < argc) {
            tool.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr, "usage: %s [--pictures N] [--rounds R] [--tool COMMAND...]\n", argv[0]);
            return 2;
        }
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const fs::path work = fs::temp_directory_path() / ("orvane-convert-bench-" + std::to_string(::getpid()));
    const Collection collection = WriteCollection(work / "in", pictures);
    const PluginHost plugin(ORVANE_PLUGIN_PATH);

    std::vector<Line> lines;
    lines.push_back({"read and decode alone (this process, one thread)", Median(rounds, [&] {
                         for (const std::string& file : collection.files) plugin.Decode(file, ReadFileBytes(file));
                     })});
    lines.push_back({"read, decode and encode PNG (this process, one thread, nothing written)", Median(rounds, [&] {
                         for (const std::string& file : collection.files) {
                             EncodePng(UprightImage(plugin.Decode(file, ReadFileBytes(file))));
                         }
                     })});
    bool toolFailed = false;
    const bool ownTool = tool.size() == 1 && tool[0] == ORVANE_TOOL_PATH;
    for (const int jobs : {1, cores}) {
        double cpu = 0;
        const double seconds = Median(rounds, [&] {
            fs::remove_all(work / "out");
            std::vector<std::string> args = tool;
            args.insert(args.end(), {"convert", "-j", std::to_string(jobs), "-o", (work / "out").string(), (work / "in").string()});
            toolFailed = toolFailed || Spawn(args, &cpu) != 0;
        });
        // Another build's CPU time is not ours to see: wine hands the work to processes of its own.
        lines.push_back({"orvane convert -j " + std::to_string(jobs), seconds, ownTool ? cpu / rounds : 0});
    }
    fs::remove_all(work);
    if (toolFailed) {
        std::fprintf(stderr, "the tool failed\n");
        return 1;
    }

    std::printf("%d pictures (%d x %d, natural: GP 24-bit, KMLZ 24-, 8- and 16-bit in turn), %.1f MB of files, "
                "%.1f MB decoded; %d cores; medians of %d\n\n",
                pictures, kWidth, kHeight, collection.fileMegabytes, collection.decodedMegabytes, cores, rounds);
    std::printf("| line | seconds | pictures/s | decoded MB/s | CPU seconds / seconds |\n|---|---:|---:|---:|---:|\n");
    for (const Line& line : lines) {
        const std::string busy = line.cpuSeconds > 0 ? std::to_string(line.cpuSeconds / line.seconds).substr(0, 4) : "-";
        std::printf("| %s | %.3f | %.0f | %.1f | %s |\n", line.name.c_str(), line.seconds, pictures / line.seconds,
                    collection.decodedMegabytes / line.seconds, busy.c_str());
    }
    const double decode = lines[0].seconds, withPng = lines[1].seconds, one = lines[2].seconds, all = lines[3].seconds;
    std::printf("\n| ratio | value |\n|---|---:|\n");
    std::printf("| PNG encoding's share of decode and PNG, in this process ((decode and PNG - decode) / decode and PNG) | %.0f%% |\n",
                100 * (withPng - decode) / withPng);
    std::printf("| -j 1 / decode alone | %.2f |\n", one / decode);
    std::printf("| -j 1 / decode and PNG in this process (the files, the writing and the tool's own work) | %.2f |\n",
                one / withPng);
    std::printf("| speed-up: -j 1 / -j %d | %.2f |\n", cores, one / all);
    std::printf("| speed-up / cores | %.2f |\n", one / all / cores);
    if (ownTool) {
        std::printf("| CPU seconds: -j %d / -j 1 (what running in parallel costs beyond the work) | %.2f |\n", cores,
                    lines[3].cpuSeconds / lines[2].cpuSeconds);
    }
    return 0;
}
