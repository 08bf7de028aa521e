// Writes palette PNGs in the Windows builds through the Windows Imaging Component, the system's
// own PNG encoder (stb's writer, used for everything else there, has no palette images).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/orvane/PngImage.h"
#include "tools/orvane/PngSettings.h"

// The PNG file of an Indexed image with exactly its palette, in png, with the settings' row filter
// (the component has no zlib settings to give); false when the imaging component is missing or
// refuses (the caller then writes the same colours as RGB).
bool EncodePalettePngWithWic(const PngImage& image, const PngSettings& settings, std::vector<std::uint8_t>* png);
