// Turns a picture read for packing into the bitmap that a packed file holds, at a depth that loses
// nothing: 8 bits for up to 256 colours (the picture's own table kept as it is, or the colours it
// uses), 16 bits when every colour lies on the 5-5-5 grid, 24 bits always.
#pragma once

#include "tools/encoders/Bitmap.h"
#include "tools/encoders/SourcePicture.h"

// The depth that holds the picture whole and is the smallest for its kind: 8 for a colour table,
// 16 for 5-5-5 data, 24 otherwise.
int NaturalDepth(const SourcePicture& picture);

// The picture as a BI_RGB bitmap of depth bits (8, 16 or 24), rows in the order the file stored
// them. Throws BitmapError with the reason when that depth would change a pixel.
Bitmap BitmapAtDepth(const SourcePicture& picture, int depth);
