// The BITMAPINFOHEADER that goes to the host describes the pixel block it comes with: the rows are
// handed over bottom-up, so the height is positive, and biSizeImage is the byte size of those rows.
// Hosts copy biSizeImage bytes of pixels, so a stored value of 0 (which Windows allows for BI_RGB)
// would show a black picture, and a larger one would read past the block.
#pragma once

#include <cstdint>

#include "decoders/BitmapInfoHeader.h"
#include "decoders/PixelLayout.h"

inline void DescribeDeliveredRows(BitmapInfoHeader& header, const PixelLayout& layout) {
    header.biHeight = layout.rows;
    header.biSizeImage = static_cast<std::uint32_t>(layout.rowBytes);
}
