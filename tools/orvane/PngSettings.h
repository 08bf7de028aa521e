// How the tool's PNG files are compressed: the one table of settings that every build writes
// with (libpng natively; zlib under stb's writer, and the imaging component's filter option for
// palette pictures, in the Windows builds). The zlib level and strategy and the row filter are
// chosen per kind of picture by the convert benchmark (bench/README.md).
#pragma once

#include <string>

#include "tools/orvane/PngImage.h"

// What the user asks for with convert --png-compression.
enum class PngCompression {
    Fast,      // the default: several times faster than Standard at about its size
    Standard,  // libpng's own defaults (zlib level 6, adaptive row filters)
    Small,     // the smallest files the table knows, at about twice Standard's time
};

// PNG's row filters, and the adaptive choice of one for each row (libpng's heuristic natively,
// stb's in the Windows builds).
enum class PngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct PngSettings {
    int level;     // zlib's compression level, 0 to 9
    int strategy;  // zlib's strategy: Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ...
    PngFilter filter;
};

PngSettings PngSettingsFor(PngCompression compression, const PngImage& image);

// The names convert takes ("fast", "standard", "small"); false for any other.
bool PngCompressionNamed(const std::string& name, PngCompression* compression);
std::string PngCompressionName(PngCompression compression);
