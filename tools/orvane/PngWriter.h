// Encodes a PNG file in memory with a library: libpng natively; in the Windows builds the system's
// imaging component for palette pictures and stb's image writer for the others (and for palette
// pictures, as RGB, where the imaging component is missing).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/orvane/PngImage.h"

// The PNG file's bytes; throws std::runtime_error when the library fails.
std::vector<std::uint8_t> EncodePng(const PngImage& image);

// Whether EncodePng writes Indexed images as palette images.
bool PngWriterKeepsPalettes();
