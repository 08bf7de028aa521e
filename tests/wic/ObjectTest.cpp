// The COM objects themselves: what each call answers before and after Initialize, the optional
// calls a format without metadata, previews, thumbnails or colour profiles answers, the interfaces
// each object gives, reference counts, and when the DLL may be unloaded.
#include <functional>

#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

class Objects : public WicTest {
protected:
    // A decoder of ours initialised with a sample, and its frame.
    void Open(REFCLSID clsid, const char* sample) {
        // ASSERTs in this void helper only return from Open, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        opened = MakeDecoder(clsid);
        ASSERT_TRUE(opened);
        // The stream's ComPtr is a temporary released at the end of this statement, so everything
        // that follows depends on what the decoder kept during Initialize.
        ASSERT_EQ(opened->Initialize(MemoryStream(SampleBytes(sample)).Get(), WICDecodeMetadataCacheOnLoad), S_OK);
        ASSERT_EQ(opened->GetFrame(0, &frame), S_OK);
    }

    // The class object of a decoder, as COM hands it out.
    ComPtr<IClassFactory> ClassObject(REFCLSID clsid) {
        ComPtr<IClassFactory> object;
        // EXPECT rather than ASSERT lets this return a null object on failure; callers then stop
        // with ASSERT_TRUE.
        EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&object)), S_OK);
        return object;
    }

    ComPtr<IWICBitmapDecoder> opened;
    // Filled by Open from frame 0 of opened; ReferencesAreCounted releases opened first to show
    // that the frame stays usable.
    ComPtr<IWICBitmapFrameDecode> frame;
};

TEST_F(Objects, DecodersAnswerBeforeAndAfterInitialize) {
    const struct {
        const CLSID& clsid;
        const GUID& container;
        const char* sample;
    } decoders[] = {{CLSID_OrvaneGpcDecoder, GUID_ContainerFormatGpc, "gp-banner24-topdown.gpc"},
                    {CLSID_OrvaneKmlzDecoder, GUID_ContainerFormatKmlz, "lz-banner8-topdown.bmp"}};
    for (const auto& d : decoders) {
        SCOPED_TRACE(d.sample);
        const ComPtr<IWICBitmapDecoder> decoder = MakeDecoder(d.clsid);
        ASSERT_TRUE(decoder);
        UINT count = 0;
        ComPtr<IWICBitmapFrameDecode> frame;
        // The container format is fixed by the class, so it is answered before any stream is seen.
        EXPECT_TRUE(IsEqualGUID(ContainerOf(decoder.Get()), d.container)) << "known before Initialize";
        EXPECT_EQ(decoder->GetFrameCount(&count), WINCODEC_ERR_NOTINITIALIZED);
        EXPECT_EQ(decoder->GetFrame(0, &frame), WINCODEC_ERR_NOTINITIALIZED);
        // A failed GetFrame leaves the out-pointer null.
        EXPECT_FALSE(frame);

        const ComPtr<IStream> stream = MemoryStream(SampleBytes(d.sample));
        ASSERT_EQ(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), S_OK);
        // A second Initialize on the same decoder is refused with WRONGSTATE, even with the same
        // stream.
        EXPECT_EQ(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), WINCODEC_ERR_WRONGSTATE);
        EXPECT_EQ(decoder->GetFrameCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        // Only index 0 exists, so index 1 is an invalid argument rather than a state error.
        EXPECT_EQ(decoder->GetFrame(1, &frame), E_INVALIDARG);
        EXPECT_FALSE(frame);
        EXPECT_EQ(decoder->GetFrame(0, &frame), S_OK);
        EXPECT_TRUE(frame);
    }
}

TEST_F(Objects, OptionalCallsSayThereIsNothingOfTheKind) {
    ASSERT_NO_FATAL_FAILURE(Open(CLSID_OrvaneKmlzDecoder, "lz-rings8.bmp"));
    IWICBitmapDecoder* decoder = opened.Get();
    ComPtr<IWICMetadataQueryReader> reader;
    ComPtr<IWICBitmapSource> source;
    // The count starts at 7, so the check at the end shows that the failing GetColorContexts calls
    // still write zero.
    UINT count = 7;
    EXPECT_EQ(decoder->GetMetadataQueryReader(&reader), WINCODEC_ERR_UNSUPPORTEDOPERATION);
    EXPECT_EQ(decoder->GetPreview(&source), WINCODEC_ERR_UNSUPPORTEDOPERATION);
    EXPECT_EQ(decoder->GetColorContexts(0, nullptr, &count), WINCODEC_ERR_UNSUPPORTEDOPERATION);
    // Thumbnails fail with CODECNOTHUMBNAIL, not with the UNSUPPORTEDOPERATION the other optional
    // calls give.
    EXPECT_EQ(decoder->GetThumbnail(&source), WINCODEC_ERR_CODECNOTHUMBNAIL);
    EXPECT_EQ(frame->GetMetadataQueryReader(&reader), WINCODEC_ERR_UNSUPPORTEDOPERATION);
    EXPECT_EQ(frame->GetColorContexts(0, nullptr, &count), WINCODEC_ERR_UNSUPPORTEDOPERATION);
    EXPECT_EQ(frame->GetThumbnail(&source), WINCODEC_ERR_CODECNOTHUMBNAIL);
    EXPECT_FALSE(reader);
    EXPECT_FALSE(source);
    EXPECT_EQ(count, 0u);
}

TEST_F(Objects, MissingOutArgumentsAreInvalid) {
    ASSERT_NO_FATAL_FAILURE(Open(CLSID_OrvaneGpcDecoder, "gp-sunset24.gpc"));
    IWICBitmapDecoder* decoder = opened.Get();
    // A real stream of its own lets the QueryCapability case that lacks only the answer pointer
    // fail for that pointer alone.
    const ComPtr<IStream> stream = MemoryStream(SampleBytes("gp-sunset24.gpc"));
    UINT number = 0;
    double dpi = 0;
    DWORD capability = 0;
    // The decoder and frame are initialised, so each E_INVALIDARG comes from the null argument and
    // not from the object's state. Initialize gets a fresh decoder because opened is already
    // initialised.
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"QueryCapability without a stream", [&] { return decoder->QueryCapability(nullptr, &capability); }},
        {"QueryCapability without an answer", [&] { return decoder->QueryCapability(stream.Get(), nullptr); }},
        {"Initialize without a stream",
         [&] { return MakeDecoder(CLSID_OrvaneGpcDecoder)->Initialize(nullptr, WICDecodeMetadataCacheOnDemand); }},
        {"GetContainerFormat", [&] { return decoder->GetContainerFormat(nullptr); }},
        {"GetDecoderInfo", [&] { return decoder->GetDecoderInfo(nullptr); }},
        {"GetFrameCount", [&] { return decoder->GetFrameCount(nullptr); }},
        {"GetFrame", [&] { return decoder->GetFrame(0, nullptr); }},
        {"GetSize without a width", [&] { return frame->GetSize(nullptr, &number); }},
        {"GetSize without a height", [&] { return frame->GetSize(&number, nullptr); }},
        {"GetPixelFormat", [&] { return frame->GetPixelFormat(nullptr); }},
        {"GetResolution without x", [&] { return frame->GetResolution(nullptr, &dpi); }},
        {"GetResolution without y", [&] { return frame->GetResolution(&dpi, nullptr); }},
        {"CopyPalette", [&] { return frame->CopyPalette(nullptr); }},
    };
    for (const auto& [what, call] : calls) EXPECT_EQ(call(), E_INVALIDARG) << what;
}

TEST_F(Objects, EachObjectGivesItsOwnInterfacesOnly) {
    ASSERT_NO_FATAL_FAILURE(Open(CLSID_OrvaneGpcDecoder, "gp-sunset24.gpc"));
    ComPtr<IUnknown> decoderIdentity;
    ComPtr<IUnknown> frameIdentity;
    ComPtr<IWICBitmapSource> source;
    ComPtr<IWICBitmapFrameDecode> notAFrame;
    ComPtr<IWICBitmapDecoder> notADecoder;
    ComPtr<IWICBitmapEncoder> encoder;
    EXPECT_EQ(opened.As(&decoderIdentity), S_OK);
    EXPECT_EQ(frame.As(&frameIdentity), S_OK);
    EXPECT_EQ(frame.As(&source), S_OK);
    // COM identity: asking for IUnknown must give back the very pointer of the object's interface.
    EXPECT_EQ(decoderIdentity.Get(), static_cast<IUnknown*>(opened.Get()));
    EXPECT_EQ(frameIdentity.Get(), static_cast<IUnknown*>(frame.Get()));
    EXPECT_EQ(opened.As(&notAFrame), E_NOINTERFACE);
    EXPECT_EQ(opened.As(&encoder), E_NOINTERFACE);
    EXPECT_EQ(frame.As(&notADecoder), E_NOINTERFACE);
    EXPECT_FALSE(notAFrame || encoder || notADecoder);
}

TEST_F(Objects, ReferencesAreCountedAndTheDllIsFreeOnceTheLastIsReleased) {
    // The returned decoder is dropped at once; the call only loads the DLL so that
    // CodecCanUnloadNow can be asked.
    MakeDecoder(CLSID_OrvaneGpcDecoder);  // the DLL is loaded
    ASSERT_EQ(CodecCanUnloadNow(), S_OK) << "an earlier test left an object alive";
    ASSERT_NO_FATAL_FAILURE(Open(CLSID_OrvaneKmlzDecoder, "lz-tiles16.bmp"));
    // With the frame alive, AddRef answers 2: the decoder's count holds only opened's reference,
    // so the frame holds none on the decoder.
    EXPECT_EQ(opened->AddRef(), 2u);
    EXPECT_EQ(opened->Release(), 1u);
    EXPECT_EQ(CodecCanUnloadNow(), S_FALSE);

    // The frame outlives its decoder.
    opened.Reset();
    // The frame alone still keeps the DLL in use.
    EXPECT_EQ(CodecCanUnloadNow(), S_FALSE);
    Bgra pixels;
    EXPECT_EQ(ConvertToBgra(factory.Get(), frame.Get(), nullptr, &pixels), S_OK);
    // The frame still decodes to the full width of that sample after its decoder is gone.
    EXPECT_EQ(pixels.width, 77u);
    frame.Reset();
    // Releasing the last object lets the DLL unload.
    EXPECT_EQ(CodecCanUnloadNow(), S_OK);
}

TEST_F(Objects, ClassObjectsAndServerLocksKeepTheDllInUse) {
    MakeDecoder(CLSID_OrvaneGpcDecoder);  // the DLL is loaded
    ASSERT_EQ(CodecCanUnloadNow(), S_OK) << "an earlier test left an object alive";
    ComPtr<IClassFactory> classObject = ClassObject(CLSID_OrvaneGpcDecoder);
    ASSERT_TRUE(classObject);
    // A class object counts as a live object for unloading.
    EXPECT_EQ(CodecCanUnloadNow(), S_FALSE);

    ComPtr<IUnknown> made;
    ComPtr<IUnknown> outer;
    // The class object's own IUnknown serves as a non-null outer, so aggregation itself is what
    // gets refused.
    classObject.As(&outer);
    EXPECT_EQ(classObject->CreateInstance(outer.Get(), IID_IUnknown, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(classObject->CreateInstance(nullptr, IID_IWICBitmapEncoder, &made), E_NOINTERFACE);
    EXPECT_FALSE(made);
    // Releasing outer here leaves classObject as the only reference, so the Reset below really
    // frees the class object.
    outer.Reset();

    EXPECT_EQ(classObject->LockServer(TRUE), S_OK);
    classObject.Reset();
    // The server lock outlives the class object that set it.
    EXPECT_EQ(CodecCanUnloadNow(), S_FALSE) << "locked";
    classObject = ClassObject(CLSID_OrvaneGpcDecoder);
    // The lock count belongs to the server, so a new class object can undo the lock set through
    // the old one.
    EXPECT_EQ(classObject->LockServer(FALSE), S_OK);
    classObject.Reset();
    EXPECT_EQ(CodecCanUnloadNow(), S_OK);
}

TEST_F(Objects, TheDllHasNoClassObjectForOtherClasses) {
    MakeDecoder(CLSID_OrvaneGpcDecoder);  // loads the DLL
    // GetModuleHandleW finds the DLL only because the line above loaded it, and takes no reference
    // on it.
    const HMODULE codec = GetModuleHandleW(L"orvane-wic.dll");
    ASSERT_NE(codec, nullptr);
    // Calling the export directly skips COM's registry lookup, so a class the DLL does not serve
    // reaches it anyway.
    const auto getClassObject = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(codec, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    // The out-pointer starts non-null (pointing at itself), so the final check shows that the
    // export clears it on failure.
    void* object = &object;
    EXPECT_EQ(getClassObject(CLSID_WICBmpDecoder, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
