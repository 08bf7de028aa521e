// The tool's outputs of a decoded picture. A PNG image, top row first: 8-bit pictures become
// palette images holding only the entries the pixels use; 16- and 24-bit pictures RGB, expanded as
// every output of ours shows them. A BMP file's bitmap: the picture as the plug-in delivers it.
#pragma once

#include "decoders/UprightPicture.h"
#include "tools/encoders/Bitmap.h"
#include "tools/orvane/PngImage.h"

PngImage UprightImage(const UprightPicture& picture);

// An indexed image with its palette applied, for writers that keep no palette.
PngImage ExpandPalette(const PngImage& indexed);

// The picture as a bottom-up bitmap: the delivered header (a 40-byte one, with a positive height
// and biSizeImage the rows' size), the colour table of an 8-bit picture, the rows bottom row first.
Bitmap DeliveredBitmap(const UprightPicture& picture);
