// Every sample and every picture of the picture set decodes through WIC, and WIC's own format
// converter turns each frame into exactly the pixels that the tool shows: the reference is the PNG
// that the native orvane convert wrote for the picture. Frames keep the stored pixel format, the
// resolution of the header and, for 8-bit pictures, the colour table as their palette.
#include "decoders/DecodePicture.h"
#include "tests/support/PictureSet.h"
#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

// One picture to decode, labelled for traces and for finding its reference PNG.
struct NamedPicture {
    std::string name;
    Bytes bytes;
};

std::vector<NamedPicture> AllPictures() {
    std::vector<NamedPicture> pictures;
    for (const std::string& name : SampleNames()) pictures.push_back({name, SampleBytes(name)});
    // Only set files expected to be pictures take part; their bytes are moved out of the set's
    // entries, which are not used again.
    for (SetPicture& picture : PictureSet()) {
        if (picture.expect == SetPicture::Expect::Picture) pictures.push_back({picture.name, std::move(picture.bytes)});
    }
    return pictures;
}

const GUID& PixelFormatFor(std::int32_t bits) {
    // 8 gives indexed, 16 gives BGR555, and any other depth gives 24-bit BGR.
    return bits == 8 ? GUID_WICPixelFormat8bppIndexed
                     : bits == 16 ? GUID_WICPixelFormat16bppBGR555 : GUID_WICPixelFormat24bppBGR;
}

using Pixels = WicTest;

TEST_F(Pixels, EveryPictureConvertsToExactlyTheToolsPixels) {
    // The number of samples is pinned, so a lost sample fails the test instead of quietly
    // shortening the loop.
    ASSERT_EQ(SampleNames().size(), 6u);
    const std::vector<NamedPicture> pictures = AllPictures();
    for (const NamedPicture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        // What the header says, against what the frame reports.
        const PictureProbe probe = ProbePicture(picture.bytes.data(), picture.bytes.size());
        ASSERT_EQ(probe.error, PictureError::None);
        ComPtr<IWICBitmapDecoder> decoder;
        // The decoder comes through the factory, so WIC's own pattern matching picks it; the
        // container check shows it picked ours.
        ASSERT_EQ(DecoderFor(factory.Get(), picture.bytes, &decoder), S_OK);
        EXPECT_TRUE(IsEqualGUID(ContainerOf(decoder.Get()), probe.header.format == PictureFormat::Gpc
                                                                 ? GUID_ContainerFormatGpc
                                                                 : GUID_ContainerFormatKmlz));
        UINT frames = 0;
        EXPECT_EQ(decoder->GetFrameCount(&frames), S_OK);
        EXPECT_EQ(frames, 1u);
        ComPtr<IWICBitmapFrameDecode> frame;
        ASSERT_EQ(decoder->GetFrame(0, &frame), S_OK);
        UINT width = 0;
        UINT height = 0;
        EXPECT_EQ(frame->GetSize(&width, &height), S_OK);
        EXPECT_EQ(width, static_cast<UINT>(probe.header.width));
        EXPECT_EQ(height, static_cast<UINT>(probe.header.height));
        GUID format{};
        EXPECT_EQ(frame->GetPixelFormat(&format), S_OK);
        EXPECT_TRUE(IsEqualGUID(format, PixelFormatFor(probe.header.bitsPerPixel)));

        Bgra decoded;
        ASSERT_EQ(ConvertToBgra(factory.Get(), frame.Get(), nullptr, &decoded), S_OK);
        Bgra expected;
        ASSERT_TRUE(ExpectedBgra(StemOf(picture.name), &expected)) << "no reference PNG";
        EXPECT_EQ(decoded.width, expected.width);
        EXPECT_EQ(decoded.height, expected.height);
        EXPECT_TRUE(decoded.pixels == expected.pixels);
    }
}

TEST_F(Pixels, ResolutionComesFromThePixelsPerMetreElse96Dpi) {
    auto gpWithResolution = [](std::int32_t x, std::int32_t y) {
        // A 2 x 2 24-bit GP picture: each 6-byte row is padded to 8, so 16 pixel bytes.
        BitmapInfoHeader h = MakeHeader(2, 2, 24);
        h.biXPelsPerMeter = x;
        h.biYPelsPerMeter = y;
        // The pixel bytes only need to decode; the case checks resolution alone.
        return GpFile(h, GpLiteralPackets(PatternBytes(16, 1)));
    };
    const struct {
        std::string name;
        Bytes bytes;
        double dpiX;
        double dpiY;
    } cases[] = {
        {"gp-3x3-72x144dpi.gpc", SetPictureBytes("gp-3x3-72x144dpi.gpc"), 2835 * 0.0254, 5669 * 0.0254},
        {"kmlz-24-3x3-72x144dpi.bmp", SetPictureBytes("kmlz-24-3x3-72x144dpi.bmp"), 2835 * 0.0254, 5669 * 0.0254},
        {"gp-5x3.gpc", SetPictureBytes("gp-5x3.gpc"), 96.0, 96.0},
        {"x only", gpWithResolution(3780, 0), 3780 * 0.0254, 96.0},
        {"negative", gpWithResolution(-3780, -1), 96.0, 96.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<IWICBitmapFrameDecode> frame = FrameOf(c.bytes);
        ASSERT_TRUE(frame);
        double dpiX = 0;
        double dpiY = 0;
        EXPECT_EQ(frame->GetResolution(&dpiX, &dpiY), S_OK);
        // Pixels per metre times 0.0254 gives dots per inch, for example 3780 * 0.0254 = 96.012,
        // while a zero or negative value gives 96 on that axis alone. EXPECT_DOUBLE_EQ allows only
        // four units in the last place, so the decoder must produce this same product.
        EXPECT_DOUBLE_EQ(dpiX, c.dpiX);
        EXPECT_DOUBLE_EQ(dpiY, c.dpiY);
    }
}

// A 4 x 2 8-bit KMLZ picture with a table of `colours` entries and the given indices.
Bytes EightBit(const Bytes& table, std::uint32_t colours, const Bytes& indices) {
    // Four 8-bit pixels make a 4-byte row, already a multiple of four, so indices is the 8 pixel
    // bytes with no padding.
    BitmapInfoHeader h = MakeHeader(4, 2, 8);
    // By the BMP rule, 0 here means the full 256 entries of an 8-bit table, which the 256-entry
    // case relies on.
    h.biClrUsed = colours;
    return KmlzOf(BitmapFile(h, table, indices));
}

// Copies the frame's palette into a new WIC palette and reads out its colours; the CopyPalette
// result goes to result, and any failure gives an empty vector.
std::vector<WICColor> PaletteOf(IWICImagingFactory* factory, IWICBitmapSource* source, HRESULT* result) {
    ComPtr<IWICPalette> palette;
    factory->CreatePalette(&palette);
    *result = source->CopyPalette(palette.Get());
    UINT count = 0;
    if (FAILED(*result) || FAILED(palette->GetColorCount(&count))) return {};
    std::vector<WICColor> colours(count);
    // GetColors also writes the number of colours it returns into count.
    palette->GetColors(count, colours.data(), &count);
    return colours;
}

TEST_F(Pixels, EightBitFramesGiveTheirColourTableAsPalette) {
    // Blue, green, red and a fourth byte, which is no alpha: every entry is opaque.
    const Bytes table = {10, 20, 30, 0x55, 40, 50, 60, 0, 70, 80, 90, 0};
    // WICColor is 0xAARRGGBB: the first entry, blue 10, green 20 and red 30, becomes 0xFF1E140A,
    // and its fourth byte 0x55 is dropped.
    const std::vector<WICColor> three = {0xFF1E140A, 0xFF3C3228, 0xFF5A5046};
    std::vector<WICColor> pastTable = three;
    // Index 6 is used, so the palette runs to 7 entries, the four past the table opaque black.
    pastTable.resize(7, 0xFF000000);
    // Zero table bytes become opaque black, 0xFF000000, after the three given colours.
    std::vector<WICColor> full(256, 0xFF000000);
    std::copy(three.begin(), three.end(), full.begin());
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<WICColor> palette;
    } cases[] = {
        {"three colours", EightBit(table, 3, {0, 1, 2, 0, 2, 1, 0, 1}), three},
        // An index past the table shows black: the palette goes on with black up to it.
        {"indices past the table", EightBit(table, 3, {0, 6, 2, 0, 2, 1, 0, 1}), pastTable},
        {"a 256-entry table", EightBit(Concat({table, Bytes(4 * 253, 0)}), 0, {0, 1, 2, 0, 2, 1, 0, 1}), full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<IWICBitmapFrameDecode> frame = FrameOf(c.bytes);
        ASSERT_TRUE(frame);
        HRESULT result = E_FAIL;
        EXPECT_EQ(PaletteOf(factory.Get(), frame.Get(), &result), c.palette);
        // result starts as E_FAIL, so S_OK shows that CopyPalette itself succeeded.
        EXPECT_EQ(result, S_OK);
    }
}

TEST_F(Pixels, OtherFramesAndTheContainerHaveNoPalette) {
    // The 24-bit GP picture and the 16-bit and 24-bit KMLZ pictures have no colour table to give.
    for (const char* name : {"gp-5x3.gpc", "kmlz-16-5x3.bmp", "kmlz-24-3x2.bmp"}) {
        SCOPED_TRACE(name);
        ComPtr<IWICBitmapDecoder> decoder;
        ASSERT_EQ(DecoderFor(factory.Get(), SetPictureBytes(name), &decoder), S_OK);
        ComPtr<IWICBitmapFrameDecode> frame;
        ASSERT_EQ(decoder->GetFrame(0, &frame), S_OK);
        // result starts as S_OK, so the expected failure must come from CopyPalette.
        HRESULT result = S_OK;
        PaletteOf(factory.Get(), frame.Get(), &result);
        EXPECT_EQ(result, WINCODEC_ERR_PALETTEUNAVAILABLE);
        ComPtr<IWICPalette> palette;
        factory->CreatePalette(&palette);
        // The decoder itself has no container-wide palette, even for formats whose frames carry
        // one.
        EXPECT_EQ(decoder->CopyPalette(palette.Get()), WINCODEC_ERR_PALETTEUNAVAILABLE);
    }
}

}  // namespace
