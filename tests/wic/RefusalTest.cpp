// What is not a picture of ours, or is one that cannot be decoded, fails cleanly with the HRESULT
// that WIC documents, through WIC and through our decoders made directly; and the decoders read
// whatever a stream does: a stream handed over anywhere, giving a few bytes a Read, or failing.
#include "tests/support/PictureSet.h"
#include "tests/wic/TestStream.h"
#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

using Expect = SetPicture::Expect;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A stream of ours made by TestStream, owned.
ComPtr<IStream> StreamOver(const Bytes& bytes, ULONGLONG position, TestStream::Behaviour behaviour = {}) {
    ComPtr<IStream> stream;
    stream.Attach(TestStream::Create(bytes, position, behaviour));
    return stream;
}

ULONGLONG PositionOf(IStream* stream) {
    ULARGE_INTEGER position{};
    const LARGE_INTEGER none{};
    stream->Seek(none, STREAM_SEEK_CUR, &position);
    return position.QuadPart;
}

class Refusal : public WicTest {
protected:
    ComPtr<IWICBitmapDecoder> gp = MakeDecoder(CLSID_OrvaneGpcDecoder);
    ComPtr<IWICBitmapDecoder> kmlz = MakeDecoder(CLSID_OrvaneKmlzDecoder);

    HRESULT InitializeFresh(REFCLSID clsid, IStream* stream) {
        const ComPtr<IWICBitmapDecoder> decoder = MakeDecoder(clsid);
        return decoder ? decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand) : E_FAIL;
    }
};

TEST_F(Refusal, FilesOfTheSetThatAreNoPicturesFailWithTheDocumentedResults) {
    ASSERT_TRUE(gp && kmlz);
    int checked = 0;
    for (const SetPicture& file : PictureSet()) {
        if (file.expect == Expect::Picture) continue;
        SCOPED_TRACE(file.name);
        ++checked;
        // The damaged and too large files of the set are named after their format.
        const bool gpFile = file.expect != Expect::NotOurs && StartsWith(file.name, "gp-");
        const bool kmlzFile = file.expect != Expect::NotOurs && StartsWith(file.name, "kmlz-");
        const HRESULT ownResult = file.expect == Expect::Damaged    ? WINCODEC_ERR_BADHEADER
                                  : file.expect == Expect::TooLarge ? WINCODEC_ERR_IMAGESIZEOUTOFRANGE
                                                                    : WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
        const HRESULT expectedGp = gpFile ? ownResult : WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
        const HRESULT expectedKmlz = kmlzFile ? ownResult : WINCODEC_ERR_UNKNOWNIMAGEFORMAT;

        EXPECT_EQ(InitializeFresh(CLSID_OrvaneGpcDecoder, MemoryStream(file.bytes).Get()), expectedGp);
        EXPECT_EQ(InitializeFresh(CLSID_OrvaneKmlzDecoder, MemoryStream(file.bytes).Get()), expectedKmlz);

        // Asked first, each decoder refuses what is not its format and cannot decode the others.
        for (IWICBitmapDecoder* decoder : {gp.Get(), kmlz.Get()}) {
            const bool own = decoder == gp.Get() ? gpFile : kmlzFile;
            DWORD capability = 0xFFFF;
            const HRESULT result = decoder->QueryCapability(MemoryStream(file.bytes).Get(), &capability);
            EXPECT_EQ(result, own ? S_OK : WINCODEC_ERR_UNKNOWNIMAGEFORMAT) << HexResult(result);
            EXPECT_EQ(capability, 0u);
        }

        // Through WIC: no decoder of ours takes it (a plain BMP goes to the system's).
        ComPtr<IWICBitmapDecoder> found;
        const HRESULT result = DecoderFor(factory.Get(), file.bytes, &found);
        if (SUCCEEDED(result)) {
            EXPECT_EQ(file.expect, Expect::NotOurs);
            EXPECT_FALSE(IsEqualGUID(ContainerOf(found.Get()), GUID_ContainerFormatGpc));
            EXPECT_FALSE(IsEqualGUID(ContainerOf(found.Get()), GUID_ContainerFormatKmlz));
        }
    }
    EXPECT_GE(checked, 15);
}

TEST_F(Refusal, EachDecoderRefusesTheOtherFormat) {
    const Bytes gpSample = SampleBytes("gp-sunset24.gpc");
    const Bytes kmlzSample = SampleBytes("lz-sunset24.bmp");
    EXPECT_EQ(InitializeFresh(CLSID_OrvaneGpcDecoder, MemoryStream(kmlzSample).Get()), WINCODEC_ERR_UNKNOWNIMAGEFORMAT);
    EXPECT_EQ(InitializeFresh(CLSID_OrvaneKmlzDecoder, MemoryStream(gpSample).Get()), WINCODEC_ERR_UNKNOWNIMAGEFORMAT);
    DWORD capability = 0;
    EXPECT_EQ(gp->QueryCapability(MemoryStream(gpSample).Get(), &capability), S_OK);
    EXPECT_EQ(capability, static_cast<DWORD>(WICBitmapDecoderCapabilityCanDecodeAllImages));
    EXPECT_EQ(kmlz->QueryCapability(MemoryStream(gpSample).Get(), &capability), WINCODEC_ERR_UNKNOWNIMAGEFORMAT);
    EXPECT_EQ(kmlz->QueryCapability(MemoryStream(kmlzSample).Get(), &capability), S_OK);
    EXPECT_EQ(capability, static_cast<DWORD>(WICBitmapDecoderCapabilityCanDecodeAllImages));
}

// Every sample cut short after each byte: too short for the signature it is no picture of ours,
// inside the header it is damaged, and from the end of the header on it decodes (the missing
// pixels black), as does every longer cut.
TEST_F(Refusal, EverySampleCutShortAnywhereDecodesOrFailsCleanly) {
    for (const std::string& name : SampleNames()) {
        SCOPED_TRACE(name);
        const Bytes whole = SampleBytes(name);
        const CLSID& own = name.size() > 4 && name.substr(name.size() - 4) == ".gpc" ? CLSID_OrvaneGpcDecoder
                                                                                      : CLSID_OrvaneKmlzDecoder;
        bool decodedBefore = false;
        for (std::size_t size = 0; size <= whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
            const ComPtr<IWICBitmapDecoder> decoder = MakeDecoder(own);
            const HRESULT result = decoder->Initialize(MemoryStream(cut).Get(), WICDecodeMetadataCacheOnDemand);
            if (result == S_OK) {
                decodedBefore = true;
                Bgra pixels;
                ASSERT_EQ(DecodeFrameToBgra(factory.Get(), decoder.Get(), &pixels), "") << "cut at " << size;
            } else {
                ASSERT_FALSE(decodedBefore) << "cut at " << size << ": " << HexResult(result);
                ASSERT_TRUE(result == WINCODEC_ERR_BADHEADER || result == WINCODEC_ERR_UNKNOWNIMAGEFORMAT)
                    << "cut at " << size << ": " << HexResult(result);
            }
        }
        EXPECT_TRUE(decodedBefore);
    }
}

TEST_F(Refusal, DecodersReadAStreamFromItsStartInWhateverPiecesItGives) {
    for (const std::string name : {"gp-sunset24.gpc", "lz-tiles16.bmp"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = SampleBytes(name);
        ComPtr<IWICBitmapDecoder> reference;
        ASSERT_EQ(DecoderFor(factory.Get(), bytes, &reference), S_OK);
        Bgra expected;
        ASSERT_EQ(DecodeFrameToBgra(factory.Get(), reference.Get(), &expected), "");

        // Handed over just past the pattern, as WIC does, giving seven bytes a Read at most.
        const ComPtr<IStream> stream = StreamOver(bytes, 6, {7});
        const ComPtr<IWICBitmapDecoder> decoder = MakeDecoder(name[0] == 'g' ? CLSID_OrvaneGpcDecoder
                                                                             : CLSID_OrvaneKmlzDecoder);
        DWORD capability = 0;
        EXPECT_EQ(decoder->QueryCapability(stream.Get(), &capability), S_OK);
        EXPECT_EQ(capability, static_cast<DWORD>(WICBitmapDecoderCapabilityCanDecodeAllImages));
        EXPECT_EQ(PositionOf(stream.Get()), 6u) << "QueryCapability leaves the stream where it was";
        ASSERT_EQ(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), S_OK);
        Bgra decoded;
        ASSERT_EQ(DecodeFrameToBgra(factory.Get(), decoder.Get(), &decoded), "");
        EXPECT_TRUE(decoded == expected);
    }
}

TEST_F(Refusal, AStreamThatFailsFailsTheDecoderWhichCanThenTakeAnother) {
    const Bytes bytes = SampleBytes("lz-sunset24.bmp");
    ASSERT_GT(bytes.size(), 2000u);
    for (const ULONGLONG failFrom : {0ull, 40ull, 2000ull}) {
        SCOPED_TRACE(failFrom);
        const ComPtr<IWICBitmapDecoder> decoder = MakeDecoder(CLSID_OrvaneKmlzDecoder);
        TestStream::Behaviour failing;
        failing.chunk = 1000;
        failing.failFrom = failFrom;
        EXPECT_EQ(decoder->Initialize(StreamOver(bytes, 0, failing).Get(), WICDecodeMetadataCacheOnDemand),
                  STG_E_READFAULT);
        UINT count = 0;
        EXPECT_EQ(decoder->GetFrameCount(&count), WINCODEC_ERR_NOTINITIALIZED);
        EXPECT_EQ(decoder->Initialize(StreamOver(bytes, 0).Get(), WICDecodeMetadataCacheOnDemand), S_OK);
    }
}

}  // namespace
