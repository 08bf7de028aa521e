// What a host does with a decoded picture: GetPicture hands it two LMEM_FIXED local blocks, the
// information block (BITMAPINFOHEADER and colour table) and the pixel block; the host copies what it
// needs and frees both with LocalFree. Every host of ours (the tool, the tests, the benchmarks) takes
// them here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform.h"
#include "plugin/PictureInfo.h"

struct PictureBlocks {
    std::vector<std::uint8_t> info;    // the whole information block, LocalSize bytes
    std::vector<std::uint8_t> pixels;  // the whole pixel block, LocalSize bytes
};

// Copies both blocks whole and frees them. A null handle gives an empty copy.
PictureBlocks TakePictureBlocks(HLOCAL info, HLOCAL pixels);

// Frees the record's text-information handle when it is not none, as hosts do; this host shows no
// text.
void ReleaseTextInfo(PictureInfo& info);
