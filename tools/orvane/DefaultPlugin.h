// Where orvane finds its plug-in when --plugin is not given: beside the program itself,
// orvane01.spi in the 32-bit Windows build, orvane01.sph in the
// 64-bit one and orvane01.so natively.
#pragma once

#include <string>

std::string DefaultPluginPath();
