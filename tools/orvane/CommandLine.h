// The orvane command line: a command, its options and its files.
#pragma once

#include <string>
#include <vector>

#include "tools/orvane/PngSettings.h"

enum class Command { Help, Version, Info, Convert, Pack };

struct Options {
    Command command = Command::Help;
    Command helpTopic = Command::Help;  // help: the command to explain, Help for all
    std::vector<std::string> files;
    std::string pluginPath;  // empty: the plug-in beside the program
    std::string outputDir;   // convert, pack -o; empty: beside each input (pack: IN OUT)
    std::string to;          // convert: "png" or "bmp"; pack: "gpc" or "kmlz"
    bool force = false;
    int jobs = 0;            // convert -j; 0: one for each core
    int depth = 0;           // pack --depth; 0: the depth that fits the picture
    bool verbose = false;    // convert -v: the summary line even when not on a terminal
    PngCompression pngCompression = PngCompression::Fast;  // convert --png-compression
    bool pngCompressionGiven = false;
};

// Most worker threads that convert runs at once.
constexpr int kMaxJobs = 256;

// The options of args (without the program name), or throws UsageError.
Options ParseCommandLine(const std::vector<std::string>& args);

// How to call the program (all commands), for usage errors and `orvane help`.
std::string UsageText();

// How to call one command, with what it does in detail, for `orvane help COMMAND`.
std::string CommandHelp(Command command);
