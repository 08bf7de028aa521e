/*
 * Turns the argument list into Options. The first argument picks the command: Version and Help
 * return at once, and the rest are walked left to right as files, flags, or options whose value is
 * inline or in the next argument. TakesValue decides per command which options are accepted, and
 * Store converts and range-checks each value as it is met, so a repeated option keeps its last
 * value. Only after every argument is read do CheckTarget and CheckFiles test the combination. The
 * help strings are shared pieces that UsageText and CommandHelp join in different selections.
 */
#include "tools/orvane/CommandLine.h"

#include <cctype>

#include "tools/orvane/UsageError.h"

namespace {

Command CommandNamed(const std::string& name) {
    if (name == "info") return Command::Info;
    if (name == "convert") return Command::Convert;
    if (name == "pack") return Command::Pack;
    // The dashed spellings matter when they come first, so `orvane --help` is Help with no topic.
    if (name == "help" || name == "--help" || name == "-h") return Command::Help;
    if (name == "--version" || name == "version") return Command::Version;
    // Help's topic is named through this too, so `orvane help foo` fails with the same message.
    throw UsageError("unknown command '" + name + "'");
}

// Splits "--name=value" into name and value, and "-j4" into "-j" and "4"; other arguments are left whole.
bool SplitInlineValue(const std::string& arg, std::string* name, std::string* value) {
    // This test comes before the '=' test, so "-j4" splits though it has no '='. Where -j takes no
    // value for the command, the caller falls through and reports an unknown option.
    if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
        *name = "-j";
        *value = arg.substr(2);
        return true;
    }
    const std::size_t eq = arg.find('=');
    // Only arguments starting with "--" are split at '=': "-o=DIR" stays whole, is no known name,
    // and is refused. "--to=" gives an empty value.
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return false;
    *name = arg.substr(0, eq);
    *value = arg.substr(eq + 1);
    return true;
}

// Whether the option takes a value for this command.
bool TakesValue(Command command, const std::string& name) {
    // Each line lists the commands that accept the option. When the answer is false, the caller
    // reports the option as unknown.
    if (name == "--plugin") return command != Command::Pack;
    if (name == "--to") return command != Command::Info;
    if (name == "-o" || name == "--output") return command == Command::Convert || command == Command::Pack;
    if (name == "-j" || name == "--jobs" || name == "--png-compression") return command == Command::Convert;
    if (name == "--depth") return command == Command::Pack;
    return false;
}

int WholeNumber(const std::string& name, const std::string& value, int least, int most) {
    // Allowing at most four digits keeps std::stoi from overflowing. An empty, signed or non-digit
    // value becomes -1, which is below every least used here, so it gets the same message. For
    // example, "-j 0" fails 0 < 1, "-j 300" fails 300 > 256, and "-j +4" fails as -1.
    const bool digits = !value.empty() && value.size() <= 4 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    const int number = digits ? std::stoi(value) : -1;
    if (number < least || number > most) {
        throw UsageError(name + " takes a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                         ", not '" + value + "'");
    }
    return number;
}

// TakesValue has already accepted name, so the last branch can only be -o or --output.
void Store(Options& options, const std::string& name, const std::string& value) {
    if (name == "--plugin") {
        options.pluginPath = value;
    } else if (name == "--to") {
        options.to = value;
    } else if (name == "-j" || name == "--jobs") {
        options.jobs = WholeNumber(name, value, 1, kMaxJobs);
    } else if (name == "--png-compression") {
        if (!PngCompressionNamed(value, &options.pngCompression)) {
            throw UsageError("--png-compression takes fast, standard or small, not '" + value + "'");
        }
        // This is kept apart from pngCompression because the default Fast cannot show whether the
        // user asked. CheckTarget uses it to refuse the option with --to bmp.
        options.pngCompressionGiven = true;
    } else if (name == "--depth") {
        // The range check gives the number message first. Values inside the range but off the
        // three depths, such as "12", then fail here.
        options.depth = WholeNumber(name, value, 8, 24);
        if (options.depth != 8 && options.depth != 16 && options.depth != 24) {
            throw UsageError("--depth takes 8, 16 or 24, not '" + value + "'");
        }
    } else {
        options.outputDir = value;
    }
}

// This runs after all arguments, so the order of --to and --png-compression does not matter. For
// convert, an empty `to` is allowed and leads to PNG output.
void CheckTarget(const Options& options) {
    if (options.command == Command::Convert) {
        if (options.to.empty()) return;
        if (options.to != "png" && options.to != "bmp") throw UsageError("convert writes png or bmp, not '" + options.to + "'");
        if (options.to == "bmp" && options.pngCompressionGiven) {
            throw UsageError("--png-compression is for PNG output, not --to bmp");
        }
    } else if (options.command == Command::Pack) {
        if (options.to.empty()) throw UsageError("pack needs --to gpc or --to kmlz");
        if (options.to != "gpc" && options.to != "kmlz") throw UsageError("pack writes gpc or kmlz, not '" + options.to + "'");
        // A depth of 0 means the depth that fits the picture, so GP accepts it alongside 24.
        if (options.to == "gpc" && options.depth != 0 && options.depth != 24) {
            throw UsageError("GP holds 24-bit pictures only; --depth " + std::to_string(options.depth) + " needs --to kmlz");
        }
    }
}

void CheckFiles(const Options& options) {
    // Without -o, pack needs exactly IN and OUT. With -o, any count is accepted here, and the
    // check below refuses zero.
    if (options.command == Command::Pack && options.outputDir.empty() && options.files.size() != 2) {
        throw UsageError("pack takes one input picture and one output file, or -o DIR and input pictures");
    }
    if (options.command != Command::Help && options.command != Command::Version && options.files.empty()) {
        throw UsageError("no input files");
    }
}

// A lone "-" is one character long and counts as a file, not an option.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Each fragment ends in a newline, so the fragments join by plain concatenation.
const char* const kInfoHelp =
    "  orvane info [--plugin PATH] FILE...\n"
    "      format, width, height (negative: stored top-down) and bits per pixel of each file\n";
const char* const kConvertHelp =
    "  orvane convert [--plugin PATH] [-o DIR] [--to png|bmp] [--png-compression fast|standard|small]\n"
    "                 [-j N] [-v] [--force] FILE|FOLDER...\n"
    "      decodes each picture with the plug-in and writes NAME.png (or NAME.bmp) beside it or into DIR;\n"
    "      folders are walked, keeping their structure under DIR\n";
const char* const kPackHelp =
    "  orvane pack --to gpc|kmlz [--depth 8|16|24] [--force] IN OUT\n"
    "  orvane pack --to gpc|kmlz [--depth 8|16|24] [--force] -o DIR IN...\n"
    "      packs PNG or BMP pictures as KMLZ (8, 16 or 24 bits) or GP (24 bits), losing nothing\n";
const char* const kPluginOption = "  --plugin PATH  the import filter to load instead of the one beside orvane\n";
const char* const kForceOption = "  --force        replace output files that exist\n";

// These details appear only in `orvane help convert`, not in UsageText.
const char* const kConvertDetails =
    "Each picture is offered to the plug-in and recognised by its content. Files in a folder that the\n"
    "plug-in does not take are skipped and counted; a file named on the command line that it does not\n"
    "take is a failure. Outputs are written to a temporary file and renamed into place; an existing\n"
    "file is kept unless --force is given.\n"
    "  -o DIR         write into DIR (made if missing), a walked folder's subfolders below it\n"
    "  --to png|bmp   the output format (default png)\n"
    "  --png-compression fast|standard|small\n"
    "                 fast (the default): zlib's fastest settings for photographs and noise, level 6\n"
    "                 with one filter for the whole picture for drawings; about 5 times standard's\n"
    "                 speed for 2% more bytes on the benchmark's set (photographs +7%, drawings the same);\n"
    "                 standard: zlib level 6 with a filter chosen for each row, libpng's defaults (on\n"
    "                 Linux the very files orvane wrote before fast); small: level 9, 5% smaller than\n"
    "                 standard at twice its time\n"
    "  -j N           convert N pictures at once (default: one for each core); the output is the same\n"
    "  -v             the summary line on standard error even when it is not a terminal\n"
    "Standard output gets one line for each file written, in the order of the inputs. Exit status: 0 when\n"
    "every picture went through, 1 when any failed, 2 for a bad command line or plug-in.\n";
const char* const kPackDetails =
    "Input: PNG (every colour type and bit depth) or BMP (12-, 40-, 52-, 56-, 108- and 124-byte headers;\n"
    "1, 4, 8, 16, 24 or 32 bits; uncompressed, RLE4, RLE8, or bit fields 5-5-5, 5-6-5, 8-8-8).\n"
    "KMLZ keeps 8 bits for a palette or grey picture, 16 bits for 5-5-5 data and 24 bits otherwise;\n"
    "GP is 24 bits. Output to OUT, or with -o DIR as DIR/NAME.gpc or DIR/NAME.bmp (KMLZ).\n"
    "  --depth 8|16|24  this depth, refused when it would change a pixel (more than 256 colours at 8\n"
    "                   bits, colours off the 5-5-5 grid at 16)\n"
    "Transparency and 16-bit channels that are not exact 8-bit values are refused; fully opaque alpha\n"
    "is dropped.\n";

}  // namespace

Options ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    if (args.empty()) throw UsageError("no command");
    options.command = CommandNamed(args[0]);
    if (options.command == Command::Version) {
        if (args.size() > 1) throw UsageError("--version takes nothing more");
        return options;
    }
    if (options.command == Command::Help) {
        if (args.size() > 2) throw UsageError("help takes one command at most");
        // "help --version" parses to topic Version, for which CommandHelp gives the full usage
        // text.
        if (args.size() == 2) options.helpTopic = CommandNamed(args[1]);
        return options;
    }

    // After "--", every argument is a file, even one starting with '-'.
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name, value;
        if (optionsEnded || !IsOption(arg)) {
            options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // This starts from fresh Options, so the command is Help with the current command as
            // topic. Arguments before it have already been checked and may have thrown; those
            // after it are never read.
            Options help;
            help.helpTopic = options.command;
            return help;
        } else if (arg == "--force" && options.command != Command::Info) {
            options.force = true;
        } else if ((arg == "-v" || arg == "--verbose") && options.command == Command::Convert) {
            options.verbose = true;
        } else if (SplitInlineValue(arg, &name, &value) && TakesValue(options.command, name)) {
            Store(options, name, value);
        } else if (TakesValue(options.command, arg)) {
            if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
            // The next argument is taken as the value even when it starts with '-', so "-o -x"
            // writes into a folder named "-x".
            Store(options, arg, args[++i]);
        } else {
            // args[0] is the command as typed, for example "convert".
            throw UsageError("unknown option '" + arg + "' for " + args[0]);
        }
    }
    CheckTarget(options);
    CheckFiles(options);
    return options;
}

std::string UsageText() {
    return std::string("usage:\n") + kInfoHelp + kConvertHelp + kPackHelp +
           "  orvane help [COMMAND]   orvane --version\noptions:\n" + kPluginOption + kForceOption;
}

std::string CommandHelp(Command command) {
    switch (command) {
    case Command::Info:
        return std::string("usage:\n") + kInfoHelp + "options:\n" + kPluginOption;
    case Command::Convert:
        return std::string("usage:\n") + kConvertHelp + kConvertDetails + kPluginOption + kForceOption;
    case Command::Pack:
        return std::string("usage:\n") + kPackHelp + kPackDetails + kForceOption;
    // Help and Version have no page of their own and fall through to the full usage text.
    case Command::Help:
    case Command::Version:
        break;
    }
    return UsageText();
}
