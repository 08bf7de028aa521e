/*
 * Decodes a file by calling the plug-in's exported GetPicture directly and returns the result code
 * together with the info and pixel blocks and the header copied from the start of the info block.
 */
#include "tests/tool/PluginDecode.h"

#include <cstring>

#include "plugin/Exports.h"
#include "tools/PictureBlocks.h"

Decoded DecodeThroughPlugin(const Bytes& file) {
    Decoded out;
    HLOCAL info = nullptr;
    HLOCAL pixels = nullptr;
    constexpr unsigned int kFromMemory = 1;
    out.result = GetPicture(reinterpret_cast<LPCSTR>(file.data()), static_cast<std::int32_t>(file.size()),
                            kFromMemory, &info, &pixels, nullptr, 0);
    // On a nonzero result, both blocks stay empty.
    if (out.result != 0) return out;
    PictureBlocks blocks = TakePictureBlocks(info, pixels);
    out.infoBlock = std::move(blocks.info);
    out.pixelBlock = std::move(blocks.pixels);
    std::memcpy(&out.header, out.infoBlock.data(), sizeof out.header);
    return out;
}
