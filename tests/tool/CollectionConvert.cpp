/*
 * Writes the collection benchmark pictures as KMLZ and GP inputs, runs the tool's convert command
 * over them and checks each PNG against the plug-in's own decoding. WriteCollectionInputs comes
 * first, because ExpectConvertKeepsEveryPixel passes its returned paths to the tool. The checks
 * look for each output under the input's stem with .png. UsedEntries gives the palette size
 * expected of an 8-bit PNG.
 */
#include "tests/tool/CollectionConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/tool/PluginReference.h"
#include "tests/tool/PngReader.h"
#include "tests/tool/ToolRunner.h"
#include "tools/encoders/GpEncoder.h"
#include "tools/encoders/KmlzEncoder.h"
#include "tools/samples/CollectionArt.h"

std::vector<std::string> WriteCollectionInputs(const TempFolder& folder) {
    std::filesystem::create_directories(folder / "collection");
    std::vector<std::string> paths;
    for (const CollectionKind kind : kCollectionKinds) {
        std::string name = CollectionKindName(kind);
        std::replace(name.begin(), name.end(), ' ', '-');
        for (const std::uint16_t bits : {8, 16, 24}) {
            // An odd width: rows of every depth end in padding, and filters meet partial units.
            const Bitmap bitmap = DrawCollectionPicture(kind, 97, 64, bits);
            const std::string stem = "collection/" + name + "-" + std::to_string(bits);
            paths.push_back(folder.Write(stem + ".bmp", EncodeKmlz(bitmap)));
            // Outputs share one folder and are named by stem, so the GP copy gets its own stem
            // (for example "-24" and "-24-gp").
            if (bits == 24) paths.push_back(folder.Write(stem + "-gp.gpc", EncodeGp(bitmap)));
        }
    }
    return paths;
}

void ExpectConvertKeepsEveryPixel(const TempFolder& folder, const std::vector<std::string>& inputs,
                                  const std::string& compression) {
    // Each setting gets its own folder, so several runs in one TempFolder do not overwrite each
    // other.
    const std::string out = folder / (compression.empty() ? "default" : compression);
    std::vector<std::string> args{"convert", "-o", out};
    if (!compression.empty()) args.insert(args.end(), {"--png-compression", compression});
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& input : inputs) {
        const std::string png = out + "/" + std::filesystem::path(input).stem().string() + ".png";
        SCOPED_TRACE(png);
        const ReadPng read = ReadPngFile(png);
        ASSERT_TRUE(read.ok) << "not a readable PNG";
        const Bitmap decoded = DecodeWithPlugin(ReadAll(input));
        EXPECT_EQ(read.width, decoded.header.biWidth);
        // Comparing upright RGB lets a bottom-up decoded bitmap match the PNG's top-down rows.
        EXPECT_EQ(read.rgb, UprightRgb(decoded)) << "not the plug-in's pixels";
        EXPECT_EQ(read.palette, decoded.header.biBitCount == 8);
        if (decoded.header.biBitCount == 8) {
            EXPECT_EQ(read.paletteEntries, UsedEntries(decoded));
        }
    }
}

int UsedEntries(const Bitmap& bitmap) {
    std::set<std::uint8_t> used;
    for (std::int64_t y = 0; y < RowCount(bitmap.header); ++y) {
        const std::uint8_t* row = bitmap.rows.data() + y * RowStride(bitmap.header);
        // Only the first biWidth bytes of each row count, so padding is not taken as used: at
        // width 97, stride 100 leaves 3 bytes out.
        used.insert(row, row + bitmap.header.biWidth);
    }
    return static_cast<int>(used.size());
}
