// What a picture's header says, known before any pixel is decoded: the format that recognised it,
// the size, the depth and the resolution.
#pragma once

#include <cstdint>

enum class PictureFormat { Gpc, Kmlz };

// The format's short name, as the tool prints it and as MIME types and file patterns spell it.
inline const char* PictureFormatName(PictureFormat format) {
    return format == PictureFormat::Gpc ? "gpc" : "kmlz";
}

struct PictureHeader {
    PictureFormat format = PictureFormat::Gpc;
    std::int32_t width = 0;
    std::int32_t height = 0;          // rows, whatever order they are stored in
    bool storedTopDown = false;       // biHeight was negative: the file stores the top row first
    std::int32_t bitsPerPixel = 0;    // 8, 16 or 24
    std::int32_t xPelsPerMeter = 0;   // as stored; 0 (or less) when the file does not say
    std::int32_t yPelsPerMeter = 0;
};
