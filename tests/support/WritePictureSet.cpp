// Writes the picture set into a folder, one subfolder for each expected outcome:
//   DIR/picture/NAME   pictures every host must show, exactly as the plug-in decodes them
//   DIR/notours/NAME   files that are not ours
//   DIR/damaged/NAME   ours by their signature, but not pictures that decode
//   DIR/toolarge/NAME  pictures beyond the decoders' limits
// Usage: orvane_picture_set DIR
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/PictureSet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const SetPicture& picture : PictureSet()) {
        const std::filesystem::path folder = root / ExpectName(picture.expect);
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / picture.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture.bytes.data()), static_cast<std::streamsize>(picture.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / picture.name).c_str());
            return 1;
        }
    }
    return 0;
}
