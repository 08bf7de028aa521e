// libpng refuses pictures more than 1,000,000 pixels wide or high unless told otherwise; PNG itself,
// and the decoders, allow sides up to 2^31 - 1. Every libpng reader and writer of ours takes PNG's
// own limit: the size of a picture is checked where it enters, as for every input.
#pragma once

#include <png.h>

inline void UsePngsOwnSideLimit(png_structp png) { png_set_user_limits(png, 0x7fffffff, 0x7fffffff); }
