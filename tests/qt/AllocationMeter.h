// The largest block the process has asked for since the last Reset, through malloc, calloc or
// realloc (what operator new, QImage, QByteArray and the decoders' blocks come from): for tests that
// a picture refused was never allocated. The test program replaces those three functions with ones
// that note the size and hand over to the C library's own.
#pragma once

#include <cstddef>

namespace AllocationMeter {
void Reset();
std::size_t Largest();
}  // namespace AllocationMeter
