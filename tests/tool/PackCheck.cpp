/*
 * Checks one packed file by decoding it with the plug-in and comparing its depth, width, row count
 * and upright pixels with the PackInput that went in; an empty or unreadable file ends the check
 * at once.
 */
#include "tests/tool/PackCheck.h"

#include <gtest/gtest.h>

#include "tests/tool/PluginReference.h"
#include "tests/tool/TempFolder.h"

void ExpectPackedShows(const std::string& packed, const PackInput& input, int bits) {
    const Bytes file = ReadAll(packed);
    ASSERT_FALSE(file.empty()) << input.name << ": nothing written at " << packed;
    const Bitmap decoded = DecodeWithPlugin(file);
    EXPECT_EQ(decoded.header.biBitCount, bits) << input.name;
    EXPECT_EQ(decoded.header.biWidth, input.width) << input.name;
    EXPECT_EQ(RowCount(decoded.header), input.height) << input.name;
    EXPECT_EQ(UprightRgb(decoded), input.rgb) << input.name << " does not decode to its pixels";
}
