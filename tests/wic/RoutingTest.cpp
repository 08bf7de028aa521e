// WIC picks a decoder by a file's first bytes, never by its name: through a file name and through
// a stream, KMLZ files named .bmp reach our KMLZ decoder, a plain BMP named .gpc the system's BMP
// decoder, and a file that no decoder's pattern matches none at all.
#include <filesystem>

#include "tests/tool/TempFolder.h"
#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

struct RoutingCase {
    std::string fileName;
    Bytes bytes;
    GUID container;  // of the decoder WIC picks; GUID_NULL: none (WINCODEC_ERR_COMPONENTNOTFOUND)
};

std::vector<RoutingCase> RoutingCases() {
    const Bytes gp = SampleBytes("gp-sunset24.gpc");
    const Bytes kmlz = SampleBytes("lz-rings8.bmp");
    return {
        {"lz-rings8.bmp", kmlz, GUID_ContainerFormatKmlz},
        {"kmlz-named.gpc", kmlz, GUID_ContainerFormatKmlz},
        {"gp-sunset24.gpc", gp, GUID_ContainerFormatGpc},
        {"gp-named.bmp", gp, GUID_ContainerFormatGpc},
        {"plain.gpc", BitmapFile(MakeHeader(2, 2, 24), Bytes{}, Bytes(16, 0x7F)), GUID_ContainerFormatBmp},
        {"junk.gpc", PatternBytes(3000, 8), GUID_NULL},
        // "GP" alone claims nothing, nor "GP" before anything but a bitmap header.
        {"licence.gpc", Concat({Bytes{'G', 'P', 'L', ' ', 'v', '3'}, PatternBytes(80, 7)}), GUID_NULL},
        {"two-letters.gpc", Bytes{'G', 'P'}, GUID_NULL},
        {"empty.bmp", Bytes{}, GUID_NULL},
    };
}

class Routing : public WicTest {
protected:
    // The decoder that was picked works: its frame converts.
    void ExpectRouted(HRESULT result, IWICBitmapDecoder* decoder, const RoutingCase& routing) {
        if (IsEqualGUID(routing.container, GUID_NULL)) {
            EXPECT_EQ(result, WINCODEC_ERR_COMPONENTNOTFOUND) << HexResult(result);
            return;
        }
        ASSERT_EQ(result, S_OK) << HexResult(result);
        EXPECT_TRUE(IsEqualGUID(ContainerOf(decoder), routing.container));
        Bgra pixels;
        EXPECT_EQ(DecodeFrameToBgra(factory.Get(), decoder, &pixels), "");
    }
};

TEST_F(Routing, ByFileNameTheContentDecides) {
    TempFolder folder;
    for (const RoutingCase& routing : RoutingCases()) {
        SCOPED_TRACE(routing.fileName);
        const std::wstring path = std::filesystem::path(folder.Write(routing.fileName, routing.bytes)).wstring();
        ComPtr<IWICBitmapDecoder> decoder;
        const HRESULT result = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                  WICDecodeMetadataCacheOnDemand, &decoder);
        ExpectRouted(result, decoder.Get(), routing);
    }
}

TEST_F(Routing, ByStreamTheContentDecides) {
    for (const RoutingCase& routing : RoutingCases()) {
        SCOPED_TRACE(routing.fileName);
        ComPtr<IWICBitmapDecoder> decoder;
        const HRESULT result = DecoderFor(factory.Get(), routing.bytes, &decoder);
        ExpectRouted(result, decoder.Get(), routing);
    }
}

}  // namespace
