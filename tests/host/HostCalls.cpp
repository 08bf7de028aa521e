/*
 * Makes each export call the way a viewer would and turns the answer into a Received. FromMemory,
 * FromPath and FromWidePath preset both host variables to kUnset, call the plug-in and pass all
 * three to Take. On success Take copies the two blocks out through TakePictureBlocks; on failure
 * it checks that the variables were left unset. MakeGp and MakeKmlz build a file from pattern
 * rows, together with the info block and rows the host must receive. ExpectPicture and
 * ExpectFromEveryInput compare what arrived against those.
 */
#include "tests/host/HostCalls.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tests/support/TempFile.h"
#include "tools/PictureBlocks.h"

// All bits set, so a call that stores anything into a host variable, nullptr included, shows as a
// change.
HLOCAL const kUnset = reinterpret_cast<HLOCAL>(static_cast<LONG_PTR>(-1));

Received Take(int result, HLOCAL info, HLOCAL pixels) {
    Received r;
    r.result = result;
    if (result == 0) {
        PictureBlocks blocks = TakePictureBlocks(info, pixels);
        r.info = std::move(blocks.info);
        r.pixels = std::move(blocks.pixels);
    } else {
        EXPECT_EQ(info, kUnset) << "a failed call must leave the host's variables alone";
        EXPECT_EQ(pixels, kUnset);
    }
    return r;
}

Received FromMemory(const Bytes& data, unsigned flag) {
    HLOCAL info = kUnset, pixels = kUnset;
    const int result = Plugin().GetPicture(reinterpret_cast<LPCSTR>(data.data()),
                                           static_cast<std::int32_t>(data.size()), flag, &info,
                                           &pixels, nullptr, 0);
    return Take(result, info, pixels);
}

Received FromPath(const std::string& path, LONG_PTR offset, unsigned flag) {
    HLOCAL info = kUnset, pixels = kUnset;
    const int result = Plugin().GetPicture(path.c_str(), offset, flag, &info, &pixels, nullptr, 0);
    return Take(result, info, pixels);
}

Received FromWidePath(const std::u16string& path, LONG_PTR offset, unsigned flag) {
    // The UTF-16 units are copied one by one into WCHAR, with no conversion.
    const std::basic_string<WCHAR> wide(path.begin(), path.end());
    HLOCAL info = kUnset, pixels = kUnset;
    const int result = Plugin().GetPictureW(wide.c_str(), offset, flag, &info, &pixels, nullptr, 0);
    return Take(result, info, pixels);
}

void ExpectPicture(const Received& got, const Bytes& info, const Bytes& rows) {
    ASSERT_EQ(got.result, 0);
    EXPECT_EQ(got.info, info);
    // The pixel block must be exactly 768 bytes longer than the rows. ASSERT stops here, so the
    // comparisons below never run past a block of the wrong size.
    ASSERT_EQ(got.pixels.size(), rows.size() + 768);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), got.pixels.begin())) << "pixel rows differ";
    EXPECT_TRUE(std::all_of(got.pixels.begin() + static_cast<long>(rows.size()), got.pixels.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << "the spare bytes must be zero";
}

GpCase MakeGp(std::int32_t width, std::int32_t height, std::uint32_t seed, std::uint32_t storedSizeImage) {
    GpCase c;
    BitmapInfoHeader header = MakeHeader(width, height, 24);
    header.biSizeImage = storedSizeImage;
    // The rows take stride times the absolute height, so a top-down picture with negative height
    // has as many bytes as a bottom-up one.
    c.rows = PatternBytes(static_cast<std::size_t>(StrideOf(width, 24) * std::abs(height)), seed);
    c.file = GpFile(header, GpLiteralPackets(c.rows));
    // A GP info block is the delivered header followed by four zero bytes.
    c.info = Concat({DeliveredHeaderBytes(header), Bytes(4, 0)});
    return c;
}

KmlzCase MakeKmlz(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t colours,
                  std::uint32_t seed, std::uint32_t storedSizeImage) {
    KmlzCase c;
    BitmapInfoHeader header = MakeHeader(width, height, bits);
    header.biClrUsed = colours;
    header.biSizeImage = storedSizeImage;
    // Only 8-bit pictures get a table: colours entries, or 256 when colours is 0. At 16 and 24
    // bits there is none, even when colours is nonzero.
    const std::uint32_t entries = bits == 8 ? (colours != 0 ? colours : 256) : 0;
    const Bytes table = PatternBytes(4 * entries, seed + 1);
    c.rows = PatternBytes(static_cast<std::size_t>(StrideOf(width, bits) * std::abs(height)), seed);
    c.file = KmlzOf(BitmapFile(header, table, c.rows));
    // The KMLZ info block is always the header plus 1024 bytes: the table, then zeros for the
    // rest.
    c.info = Concat({DeliveredHeaderBytes(header), table, Bytes(1024 - table.size(), 0)});
    c.neededForHeaders = 33 + 7 + 54;  // seven flag bytes announce the 54 literals
    return c;
}

void ExpectFromEveryInput(const Bytes& file, const Bytes& info, const Bytes& rows) {
    ExpectPicture(FromMemory(file), info, rows);
    const TempFile alone(file);
    ExpectPicture(FromPath(alone.Path(), 0), info, rows);
    const Bytes before = PatternBytes(1000, 9);
    // The picture starts at offset 1000, with 300 other bytes after it, so reading must begin at
    // the offset and stop at the picture's end.
    const TempFile inside(Concat({before, file, PatternBytes(300, 10)}));
    ExpectPicture(FromPath(inside.Path(), static_cast<std::int32_t>(before.size())), info, rows);
}
