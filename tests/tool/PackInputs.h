// The pictures that the tests hand to `orvane pack`: every PNG colour type and bit depth and every
// BMP form it reads, each made by the tests' own writers, with what the picture shows worked out
// from the same numbers without the tool's readers; and pictures it must refuse, with the reason.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/encoders/Bitmap.h"

struct PackInput {
    std::string name;  // file name, its extension saying PNG or BMP
    Bytes file;
    int width = 0;
    int height = 0;
    Bytes rgb;         // what the picture shows: red, green, blue a pixel, top row first
    int kmlzBits = 0;  // the depth KMLZ keeps without --depth
};

std::vector<PackInput> PackInputs();
inline void PrintTo(const PackInput& input, std::ostream* os) { *os << input.name; }

// The input of PackInputs() with that file name (an empty one when there is none).
PackInput PackInputNamed(const std::string& name);

struct PackRefusalInput {
    std::string name;
    Bytes file;
    int depth = 0;       // --depth asked for, 0 for none
    std::string reason;  // a part of the message
};

std::vector<PackRefusalInput> PackRefusals();
inline void PrintTo(const PackRefusalInput& input, std::ostream* os) { *os << input.name; }

// A picture of many colours and of colours on the 5-5-5 grid, for --depth.
PackInput ManyColoursPicture();
PackInput FiveFiveFivePicture();
