// Where orvane finds its plug-in when --plugin is not given: beside the program itself,
// orvane01.spi in the 32-bit Windows build, orvane01.sph in the 64-bit one and orvane01.so natively.
// An installed Linux tool (bin/orvane under a prefix) finds the library in the prefix's
// lib/orvane/ folder when none is beside it.
#pragma once

#include <string>

std::string DefaultPluginPath();
