// What a WIC program learns of the registered decoders: the component enumerator lists both, and
// each one's information (read by WIC from the registry) says what the codec is.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "orvane/Version.h"
#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

// What the registry should say about one decoder. clsid and container refer to the GUID constants
// themselves, and pattern and mask have the same length, matched byte by byte at position 0.
struct ExpectedDecoder {
    const GUID& clsid;
    const GUID& container;
    std::wstring friendlyName;
    std::wstring extensions;
    std::wstring mimeTypes;
    std::vector<GUID> pixelFormats;
    Bytes pattern;
    Bytes mask;
    std::string ownSample;    // a sample that the pattern matches
    std::string otherSample;  // one that it does not
};

const std::vector<ExpectedDecoder>& ExpectedDecoders() {
    // For the GP decoder, the mask bytes are 0xFF only at offsets 0 to 5 and 14 to 15, so only
    // those bytes of the 16-byte pattern are compared. For KMLZ, all four letters count. Each
    // decoder's other sample is a file of the other format.
    static const std::vector<ExpectedDecoder> decoders = {
        {CLSID_OrvaneGpcDecoder, GUID_ContainerFormatGpc, L"Orvane GP Decoder", L".gpc", L"image/x-gpc",
         {GUID_WICPixelFormat24bppBGR},
         {'G', 'P', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
         "gp-sunset24.gpc", "lz-sunset24.bmp"},
        {CLSID_OrvaneKmlzDecoder, GUID_ContainerFormatKmlz, L"Orvane KMLZ Decoder", L".bmp", L"image/x-kmlz",
         {GUID_WICPixelFormat8bppIndexed, GUID_WICPixelFormat16bppBGR555, GUID_WICPixelFormat24bppBGR},
         {'K', 'M', 'L', 'Z'},
         {0xFF, 0xFF, 0xFF, 0xFF},
         "lz-rings8.bmp", "gp-banner24-topdown.gpc"},
    };
    return decoders;
}

// A string that a WIC info object gives through its two-call pattern.
template <typename Get>
std::wstring Text(Get get) {
    // The first call, with no buffer, gets the length including the terminating null; the second
    // fills the buffer, and the resize drops the null, e.g. a length of 18 keeps 17 characters.
    UINT length = 0;
    // A failed call or a zero length gives a marker string, so the comparison fails with a
    // readable value instead of aborting the test.
    if (FAILED(get(0, nullptr, &length)) || length == 0) return L"(none)";
    std::wstring text(length, L'\0');
    if (FAILED(get(length, text.data(), &length))) return L"(failed)";
    text.resize(length > 0 ? length - 1 : 0);
    return text;
}

// Each wide character is cut to a char, which is enough for the ASCII names used in failure
// messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct GuidOrder {
    // GUID has no ordering of its own; comparing raw bytes gives a strict order that std::set and
    // std::map can use.
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};
using GuidSet = std::set<GUID, GuidOrder>;

GuidSet PixelFormats(IWICBitmapDecoderInfo* info) {
    UINT count = 0;
    // Same two-call pattern as Text; a failure gives an empty set, which will not equal the
    // expected formats.
    if (FAILED(info->GetPixelFormats(0, nullptr, &count))) return {};
    std::vector<GUID> formats(count);
    if (FAILED(info->GetPixelFormats(count, formats.data(), &count))) return {};
    return GuidSet(formats.begin(), formats.end());
}

void ExpectPattern(IWICBitmapDecoderInfo* info, const ExpectedDecoder& expected) {
    UINT count = 0;
    UINT bytes = 0;
    // The first call reports the count and the total bytes needed: the buffer holds the pattern
    // structures together with the pattern and mask bytes they point to, so it is allocated as
    // bytes.
    ASSERT_EQ(info->GetPatterns(0, nullptr, &count, &bytes), S_OK);
    ASSERT_EQ(count, 1u);
    std::vector<BYTE> buffer(bytes);
    auto* patterns = reinterpret_cast<WICBitmapPattern*>(buffer.data());
    ASSERT_EQ(info->GetPatterns(bytes, patterns, &count, &bytes), S_OK);
    // Each pattern is matched at the start of the stream, not counted from its end.
    EXPECT_EQ(patterns[0].Position.QuadPart, 0u);
    EXPECT_FALSE(patterns[0].EndOfStream);
    ASSERT_EQ(patterns[0].Length, expected.pattern.size());
    EXPECT_EQ(Bytes(patterns[0].Pattern, patterns[0].Pattern + patterns[0].Length), expected.pattern);
    EXPECT_EQ(Bytes(patterns[0].Mask, patterns[0].Mask + patterns[0].Length), expected.mask);
}

class CodecInfo : public WicTest {
protected:
    // The decoders that the component enumerator lists, by CLSID.
    std::map<GUID, ComPtr<IWICBitmapDecoderInfo>, GuidOrder> Listed() {
        std::map<GUID, ComPtr<IWICBitmapDecoderInfo>, GuidOrder> listed;
        ComPtr<IEnumUnknown> components;
        EXPECT_EQ(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &components), S_OK);
        // If the enumerator could not be made, the map stays empty, so each later lookup fails on
        // its own.
        if (!components) return listed;
        ComPtr<IUnknown> component;
        ULONG fetched = 0;
        // ReleaseAndGetAddressOf drops the previous component before each Next; components with no
        // decoder info or no CLSID are left out.
        while (components->Next(1, component.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
            ComPtr<IWICBitmapDecoderInfo> info;
            CLSID clsid{};
            if (SUCCEEDED(component.As(&info)) && SUCCEEDED(info->GetCLSID(&clsid))) listed[clsid] = info;
        }
        return listed;
    }
};

TEST_F(CodecInfo, TheEnumeratorListsBothDecodersBesideTheSystemsOwn) {
    const auto listed = Listed();
    for (const ExpectedDecoder& expected : ExpectedDecoders()) {
        EXPECT_EQ(listed.count(expected.clsid), 1u) << Narrow(expected.friendlyName);
    }
    // The system's BMP and PNG decoders must still be listed alongside the two added ones.
    EXPECT_EQ(listed.count(CLSID_WICBmpDecoder), 1u);
    EXPECT_EQ(listed.count(CLSID_WICPngDecoder), 1u);
}

TEST_F(CodecInfo, EachDecodersInfoDescribesItsFormat) {
    const auto listed = Listed();
    for (const ExpectedDecoder& expected : ExpectedDecoders()) {
        SCOPED_TRACE(Narrow(expected.friendlyName));
        const auto found = listed.find(expected.clsid);
        ASSERT_NE(found, listed.end());
        IWICBitmapDecoderInfo* info = found->second.Get();
        EXPECT_EQ(Text([&](UINT n, WCHAR* s, UINT* l) { return info->GetFriendlyName(n, s, l); }), expected.friendlyName);
        EXPECT_EQ(Text([&](UINT n, WCHAR* s, UINT* l) { return info->GetAuthor(n, s, l); }), L"the Orvane developers");
        // String-literal concatenation makes ORVANE_VERSION part of a wide literal, with ".0"
        // appended as a fourth part.
        EXPECT_EQ(Text([&](UINT n, WCHAR* s, UINT* l) { return info->GetVersion(n, s, l); }), L"" ORVANE_VERSION ".0");
        EXPECT_EQ(Text([&](UINT n, WCHAR* s, UINT* l) { return info->GetSpecVersion(n, s, l); }), L"1.0.0.0");
        EXPECT_EQ(Text([&](UINT n, WCHAR* s, UINT* l) { return info->GetFileExtensions(n, s, l); }), expected.extensions);
        EXPECT_EQ(Text([&](UINT n, WCHAR* s, UINT* l) { return info->GetMimeTypes(n, s, l); }), expected.mimeTypes);
        GUID guid{};
        EXPECT_EQ(info->GetVendorGUID(&guid), S_OK);
        EXPECT_TRUE(IsEqualGUID(guid, GUID_VendorOrvane));
        EXPECT_EQ(info->GetContainerFormat(&guid), S_OK);
        EXPECT_TRUE(IsEqualGUID(guid, expected.container));
        EXPECT_EQ(PixelFormats(info), GuidSet(expected.pixelFormats.begin(), expected.pixelFormats.end()));
        // (Wine's info objects do not answer DoesSupportMultiframe and its kin: run-wic-tests reads
        // those values from the registry.)
        ExpectPattern(info, expected);

        BOOL matches = FALSE;
        // The sample file's bytes are read through an in-memory stream: a file of the decoder's
        // own format must match its pattern, and one of the other format must not.
        EXPECT_EQ(info->MatchesPattern(MemoryStream(SampleBytes(expected.ownSample)).Get(), &matches), S_OK);
        EXPECT_TRUE(matches) << expected.ownSample;
        EXPECT_EQ(info->MatchesPattern(MemoryStream(SampleBytes(expected.otherSample)).Get(), &matches), S_OK);
        EXPECT_FALSE(matches) << expected.otherSample;
    }
}

// A decoder created from its info object must report the expected container format, and its own
// GetDecoderInfo must lead back to the same CLSID.
TEST_F(CodecInfo, EachDecoderMadeFromItsInfoKnowsItself) {
    const auto listed = Listed();
    for (const ExpectedDecoder& expected : ExpectedDecoders()) {
        SCOPED_TRACE(Narrow(expected.friendlyName));
        const auto found = listed.find(expected.clsid);
        ASSERT_NE(found, listed.end());
        ComPtr<IWICBitmapDecoder> decoder;
        ASSERT_EQ(found->second->CreateInstance(&decoder), S_OK);
        EXPECT_TRUE(IsEqualGUID(ContainerOf(decoder.Get()), expected.container));
        ComPtr<IWICBitmapDecoderInfo> own;
        ASSERT_EQ(decoder->GetDecoderInfo(&own), S_OK);
        CLSID clsid{};
        EXPECT_EQ(own->GetCLSID(&clsid), S_OK);
        EXPECT_TRUE(IsEqualCLSID(clsid, expected.clsid));
    }
}

}  // namespace
