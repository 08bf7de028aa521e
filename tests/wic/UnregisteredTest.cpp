// After DllUnregisterServer WIC no longer knows the decoders: the same program finds none of them,
// and GP and KMLZ files have no decoder. Run alone, with --unregistered.
#include <filesystem>

#include "tests/tool/TempFolder.h"
#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

using Unregistered = WicTest;

TEST_F(Unregistered, TheDecodersAreGone) {
    ComPtr<IEnumUnknown> components;
    // Enumerates every decoder WIC knows; none of them may carry either of our CLSIDs.
    ASSERT_EQ(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &components), S_OK);
    ComPtr<IUnknown> component;
    ULONG fetched = 0;
    int decoders = 0;
    // Next returns S_FALSE once the enumeration is exhausted, so the loop stops on anything but
    // one component fetched; ReleaseAndGetAddressOf drops the previous component before each call.
    while (components->Next(1, component.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
        ComPtr<IWICBitmapDecoderInfo> info;
        CLSID clsid{};
        ASSERT_EQ(component.As(&info), S_OK);
        ASSERT_EQ(info->GetCLSID(&clsid), S_OK);
        EXPECT_FALSE(IsEqualCLSID(clsid, CLSID_OrvaneGpcDecoder));
        EXPECT_FALSE(IsEqualCLSID(clsid, CLSID_OrvaneKmlzDecoder));
        ++decoders;
    }
    // A count of zero would mean the enumeration itself found nothing, and the CLSID checks above
    // would then prove nothing.
    EXPECT_GT(decoders, 0) << "the system's own decoders are still there";

    ComPtr<IWICBitmapDecoder> decoder;
    // COM itself must no longer find the classes, not only WIC's list of components.
    EXPECT_EQ(CoCreateInstance(CLSID_OrvaneGpcDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_OrvaneKmlzDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder)),
              REGDB_E_CLASSNOTREG);
}

TEST_F(Unregistered, OurFilesFindNoDecoder) {
    TempFolder folder;
    for (const char* name : {"gp-sunset24.gpc", "lz-rings8.bmp"}) {
        SCOPED_TRACE(name);
        // Each sample is written to a real file, so that WIC has to choose a decoder for it
        // through CreateDecoderFromFilename, as a program opening a file would.
        const std::wstring path = std::filesystem::path(folder.Write(name, SampleBytes(name))).wstring();
        ComPtr<IWICBitmapDecoder> decoder;
        EXPECT_EQ(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                     &decoder),
                  WINCODEC_ERR_COMPONENTNOTFOUND);
    }
}

}  // namespace
