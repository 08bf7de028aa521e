// Encodes a PNG file in memory with a library: libpng natively; in the Windows builds the system's
// imaging component for palette pictures and stb's image writer for the others (and for palette
// pictures, as RGB, where the imaging component is missing).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/orvane/PngImage.h"
#include "tools/orvane/PngSettings.h"

// The PNG file's bytes, compressed with the given settings; throws std::runtime_error when the
// library fails.
std::vector<std::uint8_t> EncodePng(const PngImage& image, const PngSettings& settings);
