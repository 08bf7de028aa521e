/*
 * Encodes an indexed PngImage as an 8-bit palette PNG through the Windows Imaging Component.
 * EncodePalettePngWithWic keeps one COM start and imaging factory for each thread. It makes a
 * memory stream and a PNG encoder on it, and WriteFrame sets the one frame's filter option, size,
 * pixel format, palette and pixels and commits it. The encoder is then committed and the stream's
 * bytes copied out. A failed step at any point returns false, which lets the caller fall back to
 * another writer; ComPointer releases each interface on every return path.
 */
#include "tools/orvane/WicPaletteWriter.h"

#include <objbase.h>
#include <wincodec.h>

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPointer {
public:
    // Out gives a COM call the address to fill; here each ComPointer is filled once, by one such
    // call, and released once, by its destructor. Copying is deleted so that no two objects
    // release the same interface.
    ComPointer() = default;
    ~ComPointer() {
        if (pointer != nullptr) pointer->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    T** Out() { return &pointer; }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }

private:
    T* pointer = nullptr;
};

// COM for the calling thread, from its first palette picture to the thread's end: starting and
// stopping it for each picture would load and unload the imaging component every time.
class ComThread {
public:
    // The result is kept so that the destructor balances only a start that succeeded, S_FALSE
    // included; RPC_E_CHANGED_MODE is a failure code, so no CoUninitialize follows it.
    ComThread() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComThread() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;
    // S_FALSE (already started on this thread) and RPC_E_CHANGED_MODE (started otherwise) both let it be used.
    bool Usable() const { return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE; }

private:
    HRESULT result;
};

// What each thread keeps: COM, and the imaging factory (released before COM stops).
struct WicThread {
    // Members are built in declaration order, com before factory, and destroyed in reverse, which
    // is what puts the factory's release first. ready stays false when COM is unusable or the
    // factory cannot be created.
    WicThread() {
        if (com.Usable()) {
            ready = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())));
        }
    }
    ComThread com;
    ComPointer<IWICImagingFactory> factory;
    bool ready = false;
};

// Adaptive maps to WIC's adaptive filter, and so does any value outside the five named filters.
WICPngFilterOption WicFilter(PngFilter filter) {
    switch (filter) {
    case PngFilter::None:
        return WICPngFilterNone;
    case PngFilter::Sub:
        return WICPngFilterSub;
    case PngFilter::Up:
        return WICPngFilterUp;
    case PngFilter::Average:
        return WICPngFilterAverage;
    case PngFilter::Paeth:
        return WICPngFilterPaeth;
    case PngFilter::Adaptive:
        break;
    }
    return WICPngFilterAdaptive;
}

// The frame's encoder options: the row filter. An encoder that does not know the option keeps its
// own choice.
void SetFilterOption(IPropertyBag2* properties, PngFilter filter) {
    // One property, looked up by name, with the WIC filter option as a one-byte VT_UI1 variant;
    // the result of Write is not checked.
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
    VARIANT value{};
    value.vt = VT_UI1;
    value.bVal = static_cast<BYTE>(WicFilter(filter));
    properties->Write(1, &option, &value);
}

bool WriteFrame(IWICImagingFactory* factory, IWICBitmapEncoder* encoder, const PngImage& image, PngFilter filter) {
    ComPointer<IWICBitmapFrameEncode> frame;
    ComPointer<IPropertyBag2> properties;
    // CreateNewFrame may return no property bag; Initialize then gets null and the encoder's
    // default filtering.
    if (FAILED(encoder->CreateNewFrame(frame.Out(), properties.Out()))) return false;
    if (properties.Get() != nullptr) SetFilterOption(properties.Get(), filter);
    if (FAILED(frame->Initialize(properties.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height)))) {
        return false;
    }
    // SetPixelFormat may replace the format with the nearest one the encoder supports; anything
    // but 8bpp indexed is refused, because the pixels are one index byte each.
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) return false;
    std::vector<WICColor> colours;
    // Each red, green, blue triple becomes one opaque 0xAARRGGBB WICColor, and one or two trailing
    // bytes are dropped. For red 10, green 20, blue 30 the colour is 0xFF0A141E.
    for (std::size_t i = 0; i + 2 < image.palette.size(); i += 3) {
        colours.push_back(0xFF000000u | static_cast<WICColor>(image.palette[i]) << 16 |
                          static_cast<WICColor>(image.palette[i + 1]) << 8 | image.palette[i + 2]);
    }
    ComPointer<IWICPalette> palette;
    if (FAILED(factory->CreatePalette(palette.Out())) ||
        FAILED(palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size()))) ||
        FAILED(frame->SetPalette(palette.Get()))) {
        return false;
    }
    // The pixels are packed one byte each, so the stride is the width and the buffer size is
    // stride * height.
    const UINT stride = static_cast<UINT>(image.width);
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(image.height), stride, stride * static_cast<UINT>(image.height),
                                        const_cast<BYTE*>(image.pixels.data()))) &&
           SUCCEEDED(frame->Commit());
}

// The bytes written into a memory stream.
bool StreamBytes(IStream* stream, std::vector<std::uint8_t>* bytes) {
    // Seeking to the end gives the stream's length, and seeking back to the start lets a single
    // Read fetch everything the encoder wrote; a short read counts as failure.
    ULARGE_INTEGER end{};
    const LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_END, &end)) || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
    bytes->resize(static_cast<std::size_t>(end.QuadPart));
    ULONG read = 0;
    return SUCCEEDED(stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read)) && read == bytes->size();
}

}  // namespace

bool EncodePalettePngWithWic(const PngImage& image, const PngSettings& settings, std::vector<std::uint8_t>* png) {
    // RGB images and empty palettes return false here, for the caller's other writer.
    if (image.kind != PngImage::Kind::Indexed || image.palette.empty()) return false;
    // Created by each thread's first palette picture and kept until that thread ends; when it is
    // not ready, no later call on that thread tries again.
    thread_local WicThread wic;
    if (!wic.ready) return false;
    ComPointer<IStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    // The memory stream grows as the encoder writes; TRUE makes releasing the stream free that
    // memory.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
        FAILED(wic.factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
        return false;
    }
    // The encoder commits only after the frame has committed, and the bytes are read only after
    // both, when the stream holds the whole file.
    return WriteFrame(wic.factory.Get(), encoder.Get(), image, settings.filter) && SUCCEEDED(encoder->Commit()) &&
           StreamBytes(stream.Get(), png);
}
