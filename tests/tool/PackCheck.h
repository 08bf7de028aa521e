// Checks shared by the native and the Windows pack tests: a packed file decoded by the real
// plug-in shows exactly the pixels of the picture that went in.
#pragma once

#include <string>

#include "tests/tool/PackInputs.h"

// Fails the current test, naming the input, unless the file at packed decodes to input's pixels
// at the given depth.
void ExpectPackedShows(const std::string& packed, const PackInput& input, int bits);
