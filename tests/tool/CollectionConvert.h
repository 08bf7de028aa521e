// orvane convert over small pictures of every kind of the collection benchmark (drawings, pixel
// art, dithered, photographs, noise) at 8, 16 and 24 bits, as GP and KMLZ, at one
// --png-compression: what the native and the Windows tests share. Each kind takes its own row of
// the settings table, so every level, strategy and filter the table names is written and read.
#pragma once

#include <string>
#include <vector>

#include "tests/tool/TempFolder.h"

// Writes the pictures into folder/collection and returns their paths.
std::vector<std::string> WriteCollectionInputs(const TempFolder& folder);

// Converts inputs into folder/NAME with `--png-compression compression` (none when empty) and checks
// that the run succeeds and that each PNG shows exactly the plug-in's pixels: 8-bit pictures as
// palette PNGs holding only the entries their pixels use, the others as RGB.
void ExpectConvertKeepsEveryPixel(const TempFolder& folder, const std::vector<std::string>& inputs,
                                  const std::string& compression);

// The colour-table entries that the pixels of an 8-bit picture use.
int UsedEntries(const Bitmap& bitmap);
