// What `orvane convert` costs on a set of pictures that looks like the collections people convert:
// flat-colour drawings, pixel art, dithered pictures, photographs and noise, at 640 x 480 and
// 1920 x 1080, at 8, 16 and 24 bits, packed as KMLZ (and the 24-bit ones as GP too) by the tool's
// own encoders. For each kind and for the whole set, in one run: the decode alone (the floor), and
// the built tool with one job at each --png-compression (standard is what the tool wrote before
// fast became the default), its pictures per second and its PNG bytes. Not a test; prints
// Markdown tables.
//
//     orvane_convert_bench [--rounds R] [--small-only] [--windows COMMAND...]
//     orvane_convert_bench --sweep
//     orvane_convert_bench --write-set DIR
//
// --windows runs another build of the tool too (for example `wine build/win32/orvane.exe`) on the
// same set, and gives its times and bytes as ratios to this build's. --sweep encodes the 640 x 480
// pictures in this process with many zlib levels, strategies and row filters: what the settings
// table was chosen from. --write-set writes the set into DIR (a folder for each kind), to profile
// the tool on it.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPictures.h"
#include "tools/orvane/FileBytes.h"
#include "tools/orvane/PluginHost.h"
#include "tools/orvane/PngWriter.h"
#include "tools/orvane/UprightImage.h"
#include "tools/samples/CollectionArt.h"

// The process's environment, handed to posix_spawnp so each spawned tool inherits it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// One file written into the set. The path is read back by the decode timing and by the sweep, and
// bits is how the sweep groups files.
struct SetFile {
    CollectionKind kind;
    std::uint16_t bits;
    double pixels;
    std::string path;
};

// Per-kind totals gathered as files are written. The GP and KMLZ copies of a 24-bit picture each
// add its pixels and count as a picture.
struct PictureSet {
    std::vector<SetFile> files;
    std::map<CollectionKind, double> pixels;
    std::map<CollectionKind, int> pictures;
};

// Turns a kind's name into a folder name by replacing spaces with hyphens. WriteSet and TimeTool
// both build paths with it, so their folders match.
std::string Slug(CollectionKind kind) {
    std::string name = CollectionKindName(kind);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Every kind at every depth and size, each in its kind's folder: KMLZ, and GP for 24-bit pictures.
PictureSet WriteSet(const fs::path& root, bool smallOnly) {
    struct Size {
        std::int32_t width, height;
    };
    // 640 x 480 is always written; 1920 x 1080 is added unless smallOnly.
    std::vector<Size> sizes{{640, 480}};
    if (!smallOnly) sizes.push_back({1920, 1080});
    PictureSet set;
    for (const CollectionKind kind : kCollectionKinds) {
        const fs::path folder = root / Slug(kind);
        fs::create_directories(folder);
        for (const Size& s : sizes) {
            // Each size yields four files per kind, because 24-bit pictures are written twice, so
            // a kind folder holds 4 or 8 files.
            for (const std::uint16_t bits : {8, 16, 24}) {
                const Bitmap bitmap = DrawCollectionPicture(kind, s.width, s.height, bits);
                const std::string stem = std::to_string(s.width) + "x" + std::to_string(s.height) + "-" + std::to_string(bits);
                std::vector<PackedFormat> formats{PackedFormat::Kmlz};
                if (bits == 24) formats.push_back(PackedFormat::Gp);
                for (const PackedFormat format : formats) {
                    // PackPicture uses the Look only to form the picture's name, so Natural here
                    // leaves the packed bytes unchanged.
                    const BenchPicture packed = PackPicture(bitmap, format, Look::Natural);
                    // The sweep tells GP copies apart by their ".gpc" extension.
                    const fs::path path = folder / (stem + (format == PackedFormat::Gp ? "-gp.gpc" : "-lz.bmp"));
                    WriteFile(path, packed.file);
                    const double pixels = static_cast<double>(s.width) * s.height;
                    set.files.push_back({kind, bits, pixels, path.string()});
                    set.pixels[kind] += pixels;
                    set.pictures[kind] += 1;
                }
            }
        }
    }
    return set;
}

// Reads the given clock as seconds in a double, combining whole seconds and nanoseconds.
double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The median of rounds timings of run, in seconds of the given clock: the wall clock for the
// tool's runs, this process's CPU time for work done in it.
double Median(int rounds, const std::function<void()>& run, clockid_t clock = CLOCK_MONOTONIC) {
    // rounds must be at least 1, or the index below has nothing to read; main enforces that. With
    // an even count it takes the upper middle value: for 4 timings, index 2.
    std::vector<double> seconds;
    for (int r = 0; r < rounds; ++r) {
        const double start = Now(clock);
        run();
        seconds.push_back(Now(clock) - start);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Runs argv to its end with standard output thrown away; its exit status (-1 when it could not
// start), and its CPU seconds (user and system, with its children's) in cpu.
int Spawn(const std::vector<std::string>& argv, double* cpu) {
    // posix_spawnp takes non-const char pointers. The strings in argv stay alive for the whole
    // call, and the list ends with the null it requires.
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded, so the tool's error messages still reach this process's
    // standard error.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
    pid_t pid = 0;
    // The p variant searches PATH for argv[0], which lets --windows name a launcher such as wine.
    const int started = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child ended by a signal also reports -1, so callers count it as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sums the sizes of all regular files below folder. A folder that was never created counts as 0
// bytes.
double FolderBytes(const fs::path& folder) {
    double bytes = 0;
    if (!fs::exists(folder)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += static_cast<double>(entry.file_size());
    }
    return bytes;
}

// One tool run per kind and choice. seconds and wall are separate medians, so they may come from
// different rounds.
struct ToolLine {
    double seconds = 0;  // CPU seconds, median
    double wall = 0;     // wall-clock seconds, median
    // PNG bytes in the output folder after the last round.
    double bytes = 0;
};

// PrintWindows prints its columns in this order, and its header lists standard, fast, small to
// match.
const PngCompression kChoices[] = {PngCompression::Standard, PngCompression::Fast, PngCompression::Small};

// The tool converting each kind's folder with one job, at each choice: seconds (median) and PNG bytes.
std::map<PngCompression, std::map<CollectionKind, ToolLine>> TimeTool(const std::vector<std::string>& tool,
                                                                     const fs::path& work, int rounds, bool* failed) {
    std::map<PngCompression, std::map<CollectionKind, ToolLine>> lines;
    for (const CollectionKind kind : kCollectionKinds) {
        for (const PngCompression choice : kChoices) {
            // Each choice and kind gets its own output folder under work/out.
            const fs::path out = work / "out" / PngCompressionName(choice) / Slug(kind);
            ToolLine& line = lines[choice][kind];
            std::vector<double> cpu;
            // Times each spawn by the wall clock, while the child's CPU seconds are collected for
            // their own median.
            line.wall = Median(rounds, [&] {
                // Each round starts from an empty output folder, so the bytes measured afterwards
                // belong to the last round alone.
                fs::remove_all(out);
                std::vector<std::string> args = tool;
                args.insert(args.end(), {"convert", "-j", "1", "-o", out.string()});
                // Fast runs with no --png-compression flag, so its column times the tool as it
                // runs by default.
                if (choice != PngCompression::Fast) args.insert(args.end(), {"--png-compression", PngCompressionName(choice)});
                args.push_back((work / "in" / Slug(kind)).string());
                double seconds = 0;
                *failed = *failed || Spawn(args, &seconds) != 0;
                cpu.push_back(seconds);
            });
            // The CPU median uses the same upper-middle index as Median.
            std::sort(cpu.begin(), cpu.end());
            line.seconds = cpu[cpu.size() / 2];
            // Measured before the folder is removed on the next line.
            line.bytes = FolderBytes(out);
            fs::remove_all(out);
        }
    }
    return lines;
}

// Formats a / b to two decimals, or 0.00 when b is not positive. Ratio(3, 2) gives "1.50".
std::string Ratio(double a, double b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", b > 0 ? a / b : 0.0);
    return text;
}

// Speeds are Mpixels per second: pixels / 1e6 over the median CPU seconds of the tool runs, or
// over the decode-alone CPU seconds. The last row sums every kind.
void PrintTable(const PictureSet& set, const std::map<CollectionKind, double>& decodeSeconds,
                std::map<PngCompression, std::map<CollectionKind, ToolLine>>& lines) {
    std::printf("| kind | pictures | Mpixels | decode alone Mpx/s | standard (before) Mpx/s | standard MB | "
                "fast (default) Mpx/s | fast MB | **fast / standard speed** | **fast / standard bytes** | "
                "small Mpx/s | small MB | small / standard bytes | fast / decode alone time |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    double pixels = 0, decode = 0;
    int pictures = 0;
    std::map<PngCompression, ToolLine> total;
    // t is taken by value because map::operator[] needs a map it can change.
    const auto row = [](const std::string& name, int n, double px, double dec, std::map<PngCompression, ToolLine> t) {
        const ToolLine &s = t[PngCompression::Standard], &f = t[PngCompression::Fast], &m = t[PngCompression::Small];
        std::printf("| %s | %d | %.1f | %.0f | %.1f | %.2f | %.1f | %.2f | %s | %s | %.1f | %.2f | %s | %s |\n", name.c_str(), n,
                    px / 1e6, px / 1e6 / dec, px / 1e6 / s.seconds, s.bytes / 1e6, px / 1e6 / f.seconds, f.bytes / 1e6,
                    Ratio(s.seconds, f.seconds).c_str(), Ratio(f.bytes, s.bytes).c_str(), px / 1e6 / m.seconds,
                    m.bytes / 1e6, Ratio(m.bytes, s.bytes).c_str(), Ratio(f.seconds, dec).c_str());
    };
    for (const CollectionKind kind : kCollectionKinds) {
        std::map<PngCompression, ToolLine> t;
        for (const PngCompression c : kChoices) {
            // The set row's totals add seconds, wall and bytes across kinds for each choice.
            t[c] = lines[c][kind];
            total[c].seconds += t[c].seconds;
            total[c].wall += t[c].wall;
            total[c].bytes += t[c].bytes;
        }
        // at() relies on WriteSet having recorded every kind, which it does because each kind gets
        // at least the 640 x 480 files.
        row(CollectionKindName(kind), set.pictures.at(kind), set.pixels.at(kind), decodeSeconds.at(kind), t);
        pixels += set.pixels.at(kind);
        decode += decodeSeconds.at(kind);
        pictures += set.pictures.at(kind);
    }
    row("**the set**", pictures, pixels, decode, total);
    // Pictures per CPU second over the whole set. The wall ratio is standard over fast, so a value
    // above 1 means fast finished sooner.
    std::printf("\nThe set, pictures a CPU second: standard %.2f, fast %.2f, small %.2f. By the wall clock: fast / "
                "standard speed %.2f.\n",
                pictures / total[PngCompression::Standard].seconds, pictures / total[PngCompression::Fast].seconds,
                pictures / total[PngCompression::Small].seconds,
                total[PngCompression::Standard].wall / total[PngCompression::Fast].wall);
}

// Reports the other build's speeds in absolute Mpx/s, and its times and bytes as ratios to this
// build's, per kind and for the set. Only seconds and bytes are summed here; wall times are not.
void PrintWindows(const PictureSet& set, std::map<PngCompression, std::map<CollectionKind, ToolLine>>& native,
                  std::map<PngCompression, std::map<CollectionKind, ToolLine>>& windows) {
    std::printf("\nThe Windows tool on the same set, as ratios to this build's tool (time: Windows / native; bytes "
                "the same):\n\n| kind | standard Mpx/s | fast Mpx/s | small Mpx/s | standard time | fast time | "
                "small time | standard bytes | fast bytes | small bytes | fast / standard speed |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::map<PngCompression, ToolLine> nt, wt;
    double pixels = 0;
    const auto row = [](const std::string& name, double px, std::map<PngCompression, ToolLine> n,
                        std::map<PngCompression, ToolLine> w) {
        std::printf("| %s | %.1f | %.1f | %.1f", name.c_str(), px / 1e6 / w[PngCompression::Standard].seconds,
                    px / 1e6 / w[PngCompression::Fast].seconds, px / 1e6 / w[PngCompression::Small].seconds);
        // One column per choice, in kChoices order, for time and then for bytes.
        for (const PngCompression c : kChoices) std::printf(" | %s", Ratio(w[c].seconds, n[c].seconds).c_str());
        for (const PngCompression c : kChoices) std::printf(" | %s", Ratio(w[c].bytes, n[c].bytes).c_str());
        // The last column is the other build's own standard / fast time ratio.
        std::printf(" | %s |\n", Ratio(w[PngCompression::Standard].seconds, w[PngCompression::Fast].seconds).c_str());
    };
    for (const CollectionKind kind : kCollectionKinds) {
        std::map<PngCompression, ToolLine> n, w;
        for (const PngCompression c : kChoices) {
            n[c] = native[c][kind], w[c] = windows[c][kind];
            nt[c].seconds += n[c].seconds, nt[c].bytes += n[c].bytes;
            wt[c].seconds += w[c].seconds, wt[c].bytes += w[c].bytes;
        }
        row(CollectionKindName(kind), set.pixels.at(kind), n, w);
        pixels += set.pixels.at(kind);
    }
    row("**the set**", pixels, nt, wt);
}

// The whole set with the default and every core against one job: what running in parallel gives.
void PrintParallel(const fs::path& work, int rounds, const std::map<PngCompression, std::map<CollectionKind, ToolLine>>& lines,
                   bool* failed) {
    // hardware_concurrency may report 0, so at least one job is used.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double one = 0;
    // The one-job baseline adds up the default's median wall time over every kind's folder.
    for (const auto& [kind, line] : lines.at(PngCompression::Fast)) one += line.wall;
    // A single run over the whole input tree, using the default compression and one job per core.
    const double all = Median(rounds, [&] {
        fs::remove_all(work / "out");
        double cpu = 0;
        *failed = *failed || Spawn({ORVANE_TOOL_PATH, "convert", "-j", std::to_string(cores), "-o", (work / "out").string(),
                                    (work / "in").string()}, &cpu) != 0;
    });
    fs::remove_all(work / "out");
    // Speed-up is one / all, and efficiency divides that by the core count. With 40 s against 12 s
    // on 4 cores: 3.33 and 0.83.
    std::printf("\nThe whole set with the default, one job for each of %d cores: %.2f s against %.2f s for one job "
                "(speed-up %.2f, %.2f of the cores).\n",
                cores, all, one, one / all, one / all / cores);
}

// Looks up a name by the filter's integer value, so this array must stay in PngFilter's order.
const char* FilterName(PngFilter filter) {
    static const char* const names[] = {"none", "sub", "up", "average", "paeth", "adaptive"};
    return names[static_cast<int>(filter)];
}

// Any strategy not listed, Z_DEFAULT_STRATEGY included, prints as "default".
const char* StrategyName(int strategy) {
    switch (strategy) {
    case Z_FILTERED:
        return "filtered";
    case Z_RLE:
        return "rle";
    case Z_HUFFMAN_ONLY:
        return "huffman";
    default:
        return "default";
    }
}

// Every candidate setting on each class of picture (palette, 16-bit, 24-bit), in this process: the
// time (best of 3) and the bytes for each kind.
void Sweep(const PictureSet& set, const PluginHost& plugin) {
    struct Class {
        const char* name;
        std::uint16_t bits;
    };
    std::vector<PngSettings> candidates;
    // 6 levels times 3 strategies times 6 filters, plus Huffman-only at level 1 with the 6
    // filters: 114 candidates.
    for (const int level : {1, 2, 3, 4, 6, 9}) {
        for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, Z_HUFFMAN_ONLY}) {
            if (strategy == Z_HUFFMAN_ONLY && level != 1) continue;  // no matches: the level changes nothing
            for (const PngFilter filter : {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average,
                                           PngFilter::Paeth, PngFilter::Adaptive}) {
                candidates.push_back({level, strategy, filter});
            }
        }
    }
    // Each class is swept separately, since the best settings may differ between palette, 16-bit
    // and 24-bit rows.
    for (const Class& c : {Class{"8-bit (palette)", 8}, Class{"16-bit", 16}, Class{"24-bit", 24}}) {
        std::vector<std::pair<CollectionKind, PngImage>> images;
        for (const SetFile& file : set.files) {
            // Skips the GP copies, so each 24-bit picture is encoded once.
            if (file.bits == c.bits && file.path.find(".gpc") == std::string::npos) {
                // Decoding and turning upright happen once, before any timing, so only EncodePng
                // is measured.
                images.emplace_back(file.kind, UprightImage(plugin.Decode(file.path, ReadFileBytes(file.path))));
            }
        }
        std::printf("\n%s pictures (%zu), ms and KB for each kind:\n\n| level | strategy | filter | ms | KB |", c.name,
                    images.size());
        for (const CollectionKind kind : kCollectionKinds) std::printf(" %s |", CollectionKindName(kind).c_str());
        std::printf("\n|---:|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const PngSettings& s : candidates) {
            double seconds = 0, bytes = 0;
            std::map<CollectionKind, double> kindBytes, kindSeconds;
            for (const auto& [kind, image] : images) {
                std::size_t size = 0;
                const PngImage& picture = image;
                double best = 1e9;
                for (int r = 0; r < 3; ++r) {
                    // Median over one round is just that round's process CPU time. Keeping the
                    // least of three reduces noise, and size ends up as the last encode's byte
                    // count.
                    best = std::min(best, Median(1, [&] { size = EncodePng(picture, s).size(); }, CLOCK_PROCESS_CPUTIME_ID));
                }
                seconds += best;
                bytes += static_cast<double>(size);
                kindBytes[kind] += static_cast<double>(size);
                kindSeconds[kind] += best;
            }
            std::printf("| %d | %s | %s | %.1f | %.0f |", s.level, StrategyName(s.strategy), FilterName(s.filter),
                        seconds * 1e3, bytes / 1e3);
            for (const CollectionKind kind : kCollectionKinds) {
                std::printf(" %.1f ms %.0f KB |", kindSeconds[kind] * 1e3, kindBytes[kind] / 1e3);
            }
            std::printf("\n");
            // Flushes after every candidate, so a long sweep shows progress as it goes.
            std::fflush(stdout);
        }
    }
}

}  // namespace

// Reads options in order. --windows consumes every remaining argument as the other tool's command
// line.
int main(int argc, char** argv) {
    int rounds = 3;
    bool sweep = false, smallOnly = false;
    std::string writeSet;
    std::vector<std::string> windows;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value that is 0, negative or not a number leaves rounds at 1.
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--sweep") {
            sweep = true;
        } else if (arg == "--write-set" && i + 1 < argc) {
            writeSet = argv[++i];
        } else if (arg == "--small-only") {
            smallOnly = true;
        } else if (arg == "--windows" && i + 1 < argc) {
            windows.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr, "usage: %s [--rounds R] [--small-only] [--windows COMMAND...] | --sweep | --write-set DIR\n", argv[0]);
            return 2;
        }
    }
    // --write-set only writes the set and exits, leaving the directory in place for profiling.
    if (!writeSet.empty()) {
        WriteSet(writeSet, smallOnly);
        return 0;
    }
    // The process id in the name keeps concurrent runs from sharing inputs or outputs.
    const fs::path work = fs::temp_directory_path() / ("orvane-convert-bench-" + std::to_string(::getpid()));
    // The sweep encodes only the 640 x 480 pictures, so it writes just those.
    const PictureSet set = WriteSet(work / "in", smallOnly || sweep);
    const PluginHost plugin(ORVANE_PLUGIN_PATH);
    if (sweep) {
        Sweep(set, plugin);
        fs::remove_all(work);
        return 0;
    }

    // The floor for each kind is this process's CPU time to read and decode every file of that
    // kind. The decoded results are discarded.
    std::map<CollectionKind, double> decodeSeconds;
    for (const CollectionKind kind : kCollectionKinds) {
        decodeSeconds[kind] = Median(rounds, [&] {
            for (const SetFile& file : set.files) {
                if (file.kind == kind) plugin.Decode(file.path, ReadFileBytes(file.path));
            }
        }, CLOCK_PROCESS_CPUTIME_ID);
    }
    bool failed = false;
    // Times this build's tool first. PrintTable and PrintParallel both read these lines.
    auto native = TimeTool({ORVANE_TOOL_PATH}, work, rounds, &failed);
    std::printf("The set: %zu pictures; medians of %d; the tool with -j 1 on each kind's folder.\n\n", set.files.size(),
                rounds);
    PrintTable(set, decodeSeconds, native);
    PrintParallel(work, rounds, native, &failed);
    if (!windows.empty()) {
        // The other build writes into the same output folders, which TimeTool clears each round.
        auto other = TimeTool(windows, work, rounds, &failed);
        PrintWindows(set, native, other);
    }
    // Inputs and outputs are removed before any failure is reported, so a failed run leaves no
    // work folder behind.
    fs::remove_all(work);
    if (failed) {
        std::fprintf(stderr, "the tool failed\n");
        return 1;
    }
    return 0;
}
