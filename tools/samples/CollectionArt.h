// Pictures that look like the collections people convert, drawn here (nothing downloaded), for the
// convert benchmark and the tool's tests: flat-colour drawings and pixel art with few colours,
// dithered pictures, photographs and noise, each at 8, 16 or 24 bits. Integer arithmetic only, so
// every build draws the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "tools/encoders/Bitmap.h"

enum class CollectionKind {
    Drawing,   // flat shapes with outlines on a plain ground, 12 colours
    PixelArt,  // sprites and tiles of a 12-colour palette, each pixel a block of several
    Dithered,  // a smooth scene in 64 colours, ordered dither (4 x 4 Bayer)
    Photo,     // gradients, soft shapes and grain everywhere; at 8 bits the nearest of 256 of its colours
    Noise,     // every pixel random
};

constexpr CollectionKind kCollectionKinds[] = {CollectionKind::Drawing, CollectionKind::PixelArt,
                                               CollectionKind::Dithered, CollectionKind::Photo,
                                               CollectionKind::Noise};

std::string CollectionKindName(CollectionKind kind);

// A bottom-up BI_RGB bitmap of width x height pixels at 8, 16 (5-5-5) or 24 bits. 8-bit pictures
// carry the kind's palette (biClrUsed entries) and use every entry of it that their pixels need.
Bitmap DrawCollectionPicture(CollectionKind kind, std::int32_t width, std::int32_t height, std::uint16_t bits);
