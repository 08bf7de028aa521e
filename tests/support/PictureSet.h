// The pictures that every host interface of ours is tested with, beside the samples: the kinds the
// decoder suites cover (each depth, row padding, top-down rows, colour tables short and long, LZSS
// references, data that ends inside the rows) and the inputs they refuse (other files, damaged and
// cut-short headers, depths and layouts not served, pictures with no pixels or beyond the limits).
// orvane_picture_set writes them into a folder for the tests that run outside this build's own
// programs (desktop loaders, image codecs, the browser).
#pragma once

#include <string>
#include <vector>

#include "tests/support/Fixtures.h"

struct SetPicture {
    // What a host should make of the file.
    enum class Expect { Picture, NotOurs, Damaged, TooLarge };
    std::string name;  // a file name with the extension the file would carry: .gpc, .bmp or another
    Expect expect;
    Bytes bytes;
};

std::vector<SetPicture> PictureSet();

// "picture", "notours", "damaged" or "toolarge": the written files' folders are named so.
const char* ExpectName(SetPicture::Expect expect);
