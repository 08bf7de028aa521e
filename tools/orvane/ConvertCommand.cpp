// orvane convert: each picture decoded by the plug-in and written as PNG or BMP, several at once.
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tools/encoders/BmpWriter.h"
#include "tools/orvane/AtomicFile.h"
#include "tools/orvane/Commands.h"
#include "tools/orvane/ConvertReport.h"
#include "tools/orvane/DefaultPlugin.h"
#include "tools/orvane/FileBytes.h"
#include "tools/orvane/InputWalk.h"
#include "tools/orvane/OutputPath.h"
#include "tools/orvane/ParallelFor.h"
#include "tools/orvane/PluginHost.h"
#include "tools/orvane/PngWriter.h"
#include "tools/orvane/UprightImage.h"

namespace fs = std::filesystem;

namespace {

class Converter {
public:
    Converter(const Options& options, const PluginHost& plugin) : options(options), plugin(plugin) {}

    std::string OutputFor(const ConvertInput& input) const {
        const fs::path folder = options.outputDir.empty() ? fs::path() : fs::path(options.outputDir) / input.subfolder;
        return OutputPath(input.path, folder.empty() ? "" : folder.string(), Extension());
    }

    // Decodes one input and writes its output; never throws: a failure is the outcome's reason.
    Outcome Convert(const ConvertInput& input) const {
        Outcome outcome;
        outcome.readBytes = input.size;
        try {
            if (!input.error.empty()) throw std::runtime_error(input.error);
            const std::string output = OutputFor(input);
            if (input.fromWalk) {
                // A file in a folder is only converted when the plug-in takes it, which its first
                // bytes tell (a large file of something else is not read whole for that); it must
                // not be refused for its output before that is known.
                if (!plugin.Recognises(input.path, ReadFileStart(input.path, PluginHost::kRecognitionBytes))) {
                    outcome.kind = Outcome::Kind::Skipped;
                    return outcome;
                }
            }
            CheckOutput(input.path, output);
            const Bytes file = ReadFileBytes(input.path);
            outcome.readBytes = file.size();
            const Bytes encoded = Encode(plugin.Decode(input.path, file));
            MakeFolder(fs::path(output).parent_path().string());
            WriteFileAtomically(output, encoded, options.force);
            outcome.kind = Outcome::Kind::Written;
            outcome.output = output;
            outcome.writtenBytes = encoded.size();
        } catch (const std::exception& e) {
            outcome.kind = Outcome::Kind::Failed;
            outcome.reason = e.what();
        }
        return outcome;
    }

private:
    std::string Extension() const { return options.to == "bmp" ? ".bmp" : ".png"; }

    Bytes Encode(const UprightPicture& picture) const {
        if (options.to == "bmp") return BmpFileBytes(DeliveredBitmap(picture));
        const PngImage image = UprightImage(picture);
        return EncodePng(image, PngSettingsFor(options.pngCompression, image));
    }

    // Refuses early what the write would refuse, and replacing the input.
    void CheckOutput(const std::string& input, const std::string& output) const {
        std::error_code error;
        if (fs::equivalent(input, output, error)) {
            throw std::runtime_error("the output " + output + " would replace the input; choose a folder with -o");
        }
        if (!options.force && fs::exists(output, error)) {
            throw std::runtime_error(output + " exists (use --force to replace it)");
        }
    }

    const Options& options;
    const PluginHost& plugin;
};

// The inputs grouped by the file they would write, each group in input order, the groups in the
// order of their first input. One thread converts a whole group, so that the first input of it
// that goes through writes the file and the others are refused, however many threads run.
std::vector<std::vector<std::size_t>> GroupByOutput(const std::vector<ConvertInput>& inputs, const Converter& converter) {
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code error;
        const std::string key = fs::weakly_canonical(converter.OutputFor(inputs[i]), error).string();
        const auto found = groupOf.find(key);
        if (found == groupOf.end() || !inputs[i].error.empty()) {
            groupOf.emplace(key, groups.size());
            groups.push_back({i});
        } else {
            groups[found->second].push_back(i);
        }
    }
    return groups;
}

}  // namespace

int RunConvert(const Options& options) {
    const PluginHost plugin(options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath);
    MakeFolder(options.outputDir);
    const Converter converter(options, plugin);
    const std::vector<ConvertInput> inputs = CollectInputs(options.files);
    std::vector<std::string> names;
    std::uintmax_t totalBytes = 0;
    for (const ConvertInput& input : inputs) {
        names.push_back(input.path);
        totalBytes += input.size;
    }
    ConvertReport report(names, totalBytes, options.verbose);
    const std::vector<std::vector<std::size_t>> groups = GroupByOutput(inputs, converter);
    ParallelFor(groups.size(), options.jobs != 0 ? options.jobs : CoreCount(), [&](std::size_t g) {
        bool written = false;
        for (const std::size_t i : groups[g]) {
            Outcome outcome;
            if (written) {
                outcome.kind = Outcome::Kind::Failed;
                outcome.readBytes = inputs[i].size;
                outcome.reason = converter.OutputFor(inputs[i]) + " was already written from another input in this run";
            } else {
                outcome = converter.Convert(inputs[i]);
                written = outcome.kind == Outcome::Kind::Written;
            }
            report.Done(i, std::move(outcome));
        }
    });
    return report.Finish();
}
