// Reads a Windows bitmap file for packing: the 40-byte BITMAPINFOHEADER and its longer versions
// (52, 56, version 4's 108 and version 5's 124 bytes) and OS/2's 12-byte core header; 1, 4, 8, 16,
// 24 or 32 bits per pixel, uncompressed, run-length coded (RLE8, RLE4) or with bit fields whose
// masks are 5-5-5 or 5-6-5 (16 bits) or 8-8-8 (32 bits), with an optional alpha mask; top-down
// and bottom-up. Anything else, and transparency, is refused with a BitmapError that says why.
//
// An alpha channel whose every value is 0 is taken as unused, as in 32-bit files whose fourth
// byte is only padding; one whose every value is full is dropped.
#pragma once

#include "tools/encoders/SourcePicture.h"

// The picture in file. 1-, 4- and 8-bit pictures keep their colour table (its declared entries);
// 16-bit 5-5-5 pictures stay 5-5-5; everything else is 8-bit RGB. A colour table in a file of
// more than 8 bits per pixel is only a display hint and is dropped.
SourcePicture ReadBmp(const Bytes& file);
