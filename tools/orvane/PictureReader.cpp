/*
 * Sends PNG files to the PNG reader and every other file to the BMP reader.
 */
#include "tools/orvane/PictureReader.h"

#include "tools/encoders/BmpReader.h"
#include "tools/orvane/PngPictureReader.h"

SourcePicture ReadPicture(const Bytes& file) { return IsPngFile(file) ? ReadPngPicture(file) : ReadBmp(file); }
