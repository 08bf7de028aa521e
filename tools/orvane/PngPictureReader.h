// Reads a PNG file for packing, with every colour type and bit depth that PNG has, interlaced or
// not: libpng natively, stb's image reader in the Windows build (both hand the pixels to
// PictureFromPngPixels, which decides what they are and refuses what cannot be packed).
#pragma once

#include "tools/encoders/SourcePicture.h"

// The picture in file, or a BitmapError saying why it cannot be read or packed.
SourcePicture ReadPngPicture(const Bytes& file);

// Whether file starts with the PNG signature.
bool IsPngFile(const Bytes& file);
