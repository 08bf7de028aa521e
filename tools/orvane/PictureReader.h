// Reads a picture to be packed from a PNG or a BMP file, told apart by their first bytes.
#pragma once

#include "tools/encoders/SourcePicture.h"

// The picture, or a BitmapError saying why the file cannot be packed.
SourcePicture ReadPicture(const Bytes& file);
