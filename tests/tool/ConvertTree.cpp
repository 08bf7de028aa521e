/*
 * Builds the folder tree that the folder-walking convert tests run on, plus helpers that predict
 * and compare its outputs. MakeConvertTree writes the files and records which ones should be
 * converted, skipped, or should collide or be blocked. BlockOutput must run on an output folder
 * before the tool runs. TreePath and TreeOutput turn the relative entries into the paths the tool
 * prints, and Replaced and TreeFiles let two runs into different folders be compared.
 */
#include "tests/tool/ConvertTree.h"

#include <filesystem>

#include "tests/tool/PngFileWriter.h"
#include "tests/tool/TestPictures.h"
#include "tools/encoders/GpEncoder.h"
#include "tools/encoders/KmlzEncoder.h"

namespace fs = std::filesystem;

ConvertTree MakeConvertTree(const TempFolder& folder, int extra) {
    ConvertTree tree;
    tree.root = folder / "in";
    // Both subfolders exist before any file is written into them.
    fs::create_directories(fs::path(tree.root) / "many");
    fs::create_directories(fs::path(tree.root) / "sub" / "deeper");
    auto write = [&](const std::string& relative, const Bytes& bytes) { folder.Write("in/" + relative, bytes); };

    // a.bmp and a.gpc both map to a.png; a.bmp sorts first, so it is converted and a.gpc is the
    // one that collides.
    write("a.bmp", EncodeKmlz(MakeBitmap(9, 6, 8, Content::Gradient, 1, 16)));
    write("a.gpc", EncodeGp(MakeBitmap(13, 7, 24, Content::Gradient, 2)));
    write("notes.txt", Bytes(200, 'n'));
    for (int i = 0; i < extra; ++i) {
        // Numbering from 100 keeps names three digits long for up to 900 extras, so sorting by
        // name keeps the order of i.
        const std::string name = "many/p" + std::to_string(100 + i);
        // Depth cycles 8, 16, 24 with i.
        const std::uint16_t bits = i % 3 == 0 ? 8 : i % 3 == 1 ? 16 : 24;
        const Bitmap bitmap = MakeBitmap(40 + i, i % 2 == 0 ? 30 : -30, bits, Content::Random, 10u + i, 64);
        // Only 24-bit pictures with even i (i = 2, 8, 14, ...) become GP; i = 5 is 24-bit but odd,
        // so it is written as many/p105.bmp.
        const bool gp = bits == 24 && i % 2 == 0;
        write(name + (gp ? ".gpc" : ".bmp"), gp ? EncodeGp(bitmap) : EncodeKmlz(bitmap));
        tree.pictures.push_back(name + (gp ? ".gpc" : ".bmp"));
    }
    write("sub/b.bmp", EncodeKmlz(MakeBitmap(11, -4, 16, Content::Random, 4)));
    write("sub/e.png", PngFile(PngContent{2, 1, 2, 8, {1, 2, 3, 4, 5, 6}, {}, {}, false}));
    write("sub/empty.gpc", Bytes{});
    write("sub/readme", Bytes(10, 'r'));
    write("sub/deeper/c.gpc", EncodeGp(MakeBitmap(5, 3, 24, Content::Stripes, 5)));
    write("sub/deeper/d.gpc", EncodeGp(MakeBitmap(6, 2, 24, Content::Flat, 6)));
    // The walk's order: the files of a folder by name, then its subfolders by name.
    tree.pictures.insert(tree.pictures.begin(), "a.bmp");
    tree.pictures.insert(tree.pictures.end(), {"sub/b.bmp", "sub/deeper/c.gpc"});
    // None of these is a packed picture: e.png is a PNG and empty.gpc has no bytes.
    tree.others = {"notes.txt", "sub/e.png", "sub/empty.gpc", "sub/readme"};
    tree.collides = "a.gpc";
    tree.blocked = "sub/deeper/d.gpc";
    return tree;
}

void BlockOutput(const ConvertTree& tree, const std::string& outputDir) {
    // The four bytes sit where tree.blocked's PNG would go, for example
    // outputDir/sub/deeper/d.png.
    const fs::path blocker = TreeOutput(outputDir, tree.blocked);
    fs::create_directories(blocker.parent_path());
    TempFolder::WriteFile(blocker.string(), Bytes{'k', 'e', 'e', 'p'});
}

std::string TreePath(const std::string& folder, const std::string& relative) {
    // make_preferred turns / into the system's separator, so on Windows "sub/b.bmp" is written
    // with a backslash, as the tool prints it.
    return (fs::path(folder) / fs::path(relative).make_preferred()).string();
}

std::string TreeOutput(const std::string& outputDir, const std::string& picture) {
    // For example, "sub/deeper/c.gpc" converted into out gives out/sub/deeper/c.png.
    return fs::path(TreePath(outputDir, picture)).replace_extension(".png").string();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again: Replaced("aXa", "a", "aa") gives "aaXaa".
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

std::map<std::string, Bytes> TreeFiles(const std::string& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Only regular files are kept, keyed by generic paths so the keys use / on every system;
        // the map sorts them, so two trees compare equal only when they hold the same names with
        // the same bytes.
        if (entry.is_regular_file()) files[entry.path().lexically_relative(dir).generic_string()] = ReadAll(entry.path().string());
    }
    return files;
}
