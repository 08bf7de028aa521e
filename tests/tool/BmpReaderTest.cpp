// Reading bitmap files for packing: the rows from where the file says, and the forms that are
// refused and why (every form that is read is packed and decoded in the tool's pack tests).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/tool/TestPictures.h"
#include "tools/encoders/BitmapError.h"
#include "tools/encoders/BmpReader.h"
#include "tools/encoders/BmpWriter.h"
#include "tools/encoders/PackedBitmap.h"
#include "tools/encoders/LittleEndian.h"

namespace {

// The info header starts after the 14-byte file header; the edits add field offsets within it: +4
// width, +8 height, +12 planes, +14 bits, +16 compression, +32 colours used.
constexpr std::size_t kHeaderAt = 14;

// A valid 8-bit 5 x 3 file with 4 colours, then changed by `edit`.
Bytes EditedFile(const std::function<void(Bytes&)>& edit) {
    Bytes file = BmpFileBytes(MakeBitmap(5, 3, 8, Content::Gradient, 1, 4));
    edit(file);
    return file;
}

void SetField32(Bytes& file, std::size_t offset, std::uint32_t value) { StoreLe32(file.data() + offset, value); }

struct RefusalCase {
    const char* name;
    std::function<void(Bytes&)> edit;
    // Matched as a substring, so the message may say more around it.
    const char* reason;  // a part of the message
};

class BmpRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Accepting the file fails the test, and so does any exception other than BitmapError, which
// escapes the catch.
TEST_P(BmpRefusal, SaysWhy) {
    const Bytes file = EditedFile(GetParam().edit);
    try {
        ReadBmp(file);
        FAIL() << "accepted";
    } catch (const BitmapError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
}

// Each case edits a valid file. For RowsShortForThirtyTwoBits, 5 pixels at 32 bits need 60 row
// bytes, but the file holds 24 (stride 8, 3 rows). For ColourTableCut, a count of 0 means the full
// 256 entries at 8 bits, more than the file holds. For OffsetIntoHeaders, 54 is where the colour
// table starts.
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpRefusal,
    ::testing::Values(
        RefusalCase{"NoSignature", [](Bytes& f) { f[0] = 'X'; }, "not a BMP file"},
        RefusalCase{"Empty", [](Bytes& f) { f.clear(); }, "not a BMP file"},
        RefusalCase{"HeadersCut", [](Bytes& f) { f.resize(40); }, "headers are incomplete"},
        RefusalCase{"Version5HeaderPastTheFile", [](Bytes& f) { SetField32(f, kHeaderAt, 124); }, "headers are incomplete"},
        RefusalCase{"UnknownHeader", [](Bytes& f) { SetField32(f, kHeaderAt, 20); }, "a 20-byte header"},
        RefusalCase{"TwoPlanes", [](Bytes& f) { f[kHeaderAt + 12] = 2; }, "2 planes"},
        RefusalCase{"BitfieldsAtEightBits", [](Bytes& f) { SetField32(f, kHeaderAt + 16, 3); }, "biCompression 3"},
        RefusalCase{"RunLength4AtEightBits", [](Bytes& f) { SetField32(f, kHeaderAt + 16, 2); }, "does not fit its depth"},
        RefusalCase{"PngInside", [](Bytes& f) { SetField32(f, kHeaderAt + 16, 5); }, "PNG data"},
        RefusalCase{"TwoBit", [](Bytes& f) { f[kHeaderAt + 14] = 2; }, "2 bits per pixel"},
        RefusalCase{"TwelveBit", [](Bytes& f) { f[kHeaderAt + 14] = 12; }, "12 bits per pixel"},
        RefusalCase{"RowsShortForThirtyTwoBits", [](Bytes& f) { f[kHeaderAt + 14] = 32; }, "pixel rows"},
        RefusalCase{"WidthZero", [](Bytes& f) { SetField32(f, kHeaderAt + 4, 0); }, "no pixels"},
        RefusalCase{"HeightZero", [](Bytes& f) { SetField32(f, kHeaderAt + 8, 0); }, "no pixels"},
        RefusalCase{"TooManyColours", [](Bytes& f) { SetField32(f, kHeaderAt + 32, 300); }, "300 colours"},
        RefusalCase{"ColourTableCut", [](Bytes& f) { SetField32(f, kHeaderAt + 32, 0); }, "colour table"},
        RefusalCase{"RowsCut", [](Bytes& f) { f.pop_back(); }, "pixel rows"},
        RefusalCase{"OffsetIntoHeaders", [](Bytes& f) { SetField32(f, 10, 54); }, "points into its headers"},
        RefusalCase{"Huge", [](Bytes& f) { SetField32(f, kHeaderAt + 4, 70000); SetField32(f, kHeaderAt + 8, 70000); },
                    "too large"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(BmpReader, TakesTheRowsFromThePixelOffset) {
    const Bitmap bitmap = MakeBitmap(7, -3, 8, Content::Random, 4, 16);
    Bytes file = BmpFileBytes(bitmap);
    // A gap of 10 bytes between the colour table and the rows, as some writers leave.
    const std::size_t rowsAt = file.size() - bitmap.rows.size();
    // The gap bytes are 0xEE, so reading rows from just after the table would shift them and
    // change the compared rows.
    file.insert(file.begin() + static_cast<long>(rowsAt), 10, 0xEE);
    // Only the pixel offset field tells the reader where the moved rows begin.
    SetField32(file, 10, static_cast<std::uint32_t>(rowsAt + 10));

    const Bitmap read = BitmapAtDepth(ReadBmp(file), 8);
    // The header must come back byte for byte, so the gap must not change any field.
    EXPECT_EQ(std::memcmp(&read.header, &bitmap.header, sizeof bitmap.header), 0);
    EXPECT_EQ(read.colours, bitmap.colours);
    EXPECT_EQ(read.rows, bitmap.rows);
}

TEST(BmpReader, DropsTheOptionalColourTableOfA24BitFile) {
    Bitmap bitmap = MakeBitmap(3, 2, 24, Content::Gradient, 2);
    bitmap.header.biClrUsed = 2;
    bitmap.header.biClrImportant = 1;
    // Two 4-byte entries, which the writer places between the header and the rows, so the rows
    // only match if the reader skips them.
    bitmap.colours.assign(8, 0x77);  // written between header and rows

    const Bitmap read = BitmapAtDepth(ReadBmp(BmpFileBytes(bitmap)), 24);
    // Both counts must come back 0 once the table is dropped.
    EXPECT_EQ(read.header.biClrUsed, 0u);
    EXPECT_EQ(read.header.biClrImportant, 0u);
    EXPECT_TRUE(read.colours.empty());
    EXPECT_EQ(read.rows, bitmap.rows);
}

}  // namespace
