// The export suites' calls, made as a viewer makes them, and the pictures they decode: what the host
// receives, copied out of the two blocks, which are then freed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "tests/host/PluginUnderTest.h"
#include "tests/support/Fixtures.h"

constexpr unsigned kFromFile = 0;
constexpr unsigned kFromMemory = 1;

// What the host's handle variables hold before a call: a failed call must leave them so.
extern HLOCAL const kUnset;

struct Received {
    int result = -99;
    Bytes info;
    Bytes pixels;
};

// The blocks of a call that answered result; a failed call is checked to have left them unset.
Received Take(int result, HLOCAL info, HLOCAL pixels);

Received FromMemory(const Bytes& data, unsigned flag = kFromMemory);
Received FromPath(const std::string& path, LONG_PTR offset, unsigned flag = kFromFile);
// Through GetPictureW, with a UTF-16 path.
Received FromWidePath(const std::u16string& path, LONG_PTR offset, unsigned flag = kFromFile);

// What the host must receive for a picture: the info block as given, then the rows followed by
// zero bytes up to the block's length.
void ExpectPicture(const Received& got, const Bytes& info, const Bytes& rows);

// The same picture from memory, from a file of its own, and from inside a larger file with other
// bytes before and after it.
void ExpectFromEveryInput(const Bytes& file, const Bytes& info, const Bytes& rows);

// A GP picture with pattern rows, coded as literal packets, and the blocks it must give.
struct GpCase {
    Bytes file;
    Bytes info;
    Bytes rows;
};
GpCase MakeGp(std::int32_t width, std::int32_t height, std::uint32_t seed, std::uint32_t storedSizeImage = 0);

// A KMLZ picture of the given depth; 8-bit pictures carry a colour table of `colours` entries.
struct KmlzCase {
    Bytes file;
    Bytes info;
    Bytes rows;
    std::int32_t neededForHeaders;  // compressed bytes that the 54 header bytes take
};
KmlzCase MakeKmlz(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t colours,
                  std::uint32_t seed, std::uint32_t storedSizeImage = 0);
