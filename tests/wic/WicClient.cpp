/*
 * Performs what a WIC client program does, for the tests. COM objects are made in-process by
 * CLSID, byte vectors become HGLOBAL streams rewound to their start, and decoders come either from
 * WIC's choice for a stream or straight from a CLSID. Decoded pixels leave through WIC's format
 * converter as 32-bit BGRA, and reference PNGs are read into the same layout, so that the two
 * compare with ==. File locations come from one program-wide TestFolders value that SetFolders
 * sets once.
 */
#include "tests/wic/WicClient.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/PictureSet.h"
#include "tests/tool/PngReader.h"

namespace {

// One value for the whole program: main sets it through SetFolders before the tests run, and
// ExpectedBgra, SampleNames and SampleBytes read it on any thread.
TestFolders folders;

}  // namespace

std::string HexResult(HRESULT result) {
    char text[16];
    // Printed as unsigned, so a failure code such as E_FAIL shows as eight hex digits rather than
    // as a negative number.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

ComPtr<IWICImagingFactory> ImagingFactory() {
    ComPtr<IWICImagingFactory> factory;
    // The result is not kept: on failure the pointer stays null, which callers test.
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    return factory;
}

ComPtr<IStream> MemoryStream(const Bytes& bytes) {
    ComPtr<IStream> stream;
    // TRUE lets the stream free its memory block when its last reference goes.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
    ULONG written = 0;
    // An empty byte vector skips the write and gives an empty stream.
    if (!bytes.empty() && FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written))) return nullptr;
    const LARGE_INTEGER start{};
    // Write left the position at the end; without this seek, a decoder reading from here would see
    // no bytes.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

HRESULT DecoderFor(IWICImagingFactory* factory, const Bytes& bytes, ComPtr<IWICBitmapDecoder>* decoder) {
    const ComPtr<IStream> stream = MemoryStream(bytes);
    // Any failure of MemoryStream is reported as E_OUTOFMEMORY.
    if (!stream) return E_OUTOFMEMORY;
    return factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                            decoder->ReleaseAndGetAddressOf());
}

ComPtr<IWICBitmapDecoder> MakeDecoder(REFCLSID clsid) {
    ComPtr<IWICBitmapDecoder> decoder;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder));
    return decoder;
}

GUID ContainerOf(IWICBitmapDecoder* decoder) {
    GUID container = GUID_NULL;
    // GUID_NULL stays when the decoder cannot say.
    decoder->GetContainerFormat(&container);
    return container;
}

HRESULT ConvertToBgra(IWICImagingFactory* factory, IWICBitmapSource* source, const WICRect* rect, Bgra* out) {
    ComPtr<IWICFormatConverter> converter;
    HRESULT result = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(result)) {
        result = converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    if (FAILED(result)) return result;
    // With a rectangle, the output takes the rectangle's size and the stride stays 4 bytes a
    // pixel: a 3-by-2 rectangle gives 24 bytes in rows of 12.
    out->width = rect != nullptr ? static_cast<UINT>(rect->Width) : width;
    out->height = rect != nullptr ? static_cast<UINT>(rect->Height) : height;
    out->pixels.assign(std::size_t{4} * out->width * out->height, 0);
    return converter->CopyPixels(rect, 4 * out->width, static_cast<UINT>(out->pixels.size()), out->pixels.data());
}

Bgra Crop(const Bgra& picture, const WICRect& rect) {
    Bgra part;
    part.width = static_cast<UINT>(rect.Width);
    part.height = static_cast<UINT>(rect.Height);
    for (int y = rect.Y; y < rect.Y + rect.Height; ++y) {
        // The rectangle must lie inside the picture; for width 10, X 2 and row 1, that row's bytes
        // start at 4 * (1 * 10 + 2) = 48.
        const auto row = picture.pixels.begin() + 4 * (static_cast<long>(y) * picture.width + rect.X);
        part.pixels.insert(part.pixels.end(), row, row + 4 * rect.Width);
    }
    return part;
}

std::string DecodeFrameToBgra(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, Bgra* out) {
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT result = decoder->GetFrame(0, &frame);
    if (FAILED(result)) return "GetFrame(0) failed with " + HexResult(result);
    result = ConvertToBgra(factory, frame.Get(), nullptr, out);
    if (FAILED(result)) return "converting to BGRA failed with " + HexResult(result);
    return {};
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const TestFolders& Folders() { return folders; }
void SetFolders(TestFolders given) { folders = std::move(given); }

std::string StemOf(const std::string& name) { return std::filesystem::path(name).stem().string(); }

bool ExpectedBgra(const std::string& stem, Bgra* out) {
    const ReadPng png = ReadPngFile((std::filesystem::path(folders.expected) / (stem + ".png")).string());
    if (!png.ok) return false;
    out->width = static_cast<UINT>(png.width);
    out->height = static_cast<UINT>(png.height);
    out->pixels.clear();
    // The PNG's rows are red, green, blue triples; each becomes blue, green, red and an opaque
    // alpha of 255, to compare with ConvertToBgra's output. A trailing incomplete triple is
    // dropped.
    for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3) {
        out->pixels.insert(out->pixels.end(), {png.rgb[i + 2], png.rgb[i + 1], png.rgb[i], 255});
    }
    return true;
}

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folders.samples)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".gpc" || extension == ".bmp") names.push_back(entry.path().filename().string());
    }
    // GP samples sort before KMLZ ones, and each group sorts alphabetically: lz-a.bmp and gp-b.gpc
    // come out as gp-b.gpc, lz-a.bmp.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool aGp = a.rfind(".gpc") == a.size() - 4;
        const bool bGp = b.rfind(".gpc") == b.size() - 4;
        return aGp != bGp ? aGp : a < b;
    });
    return names;
}

Bytes SampleBytes(const std::string& name) {
    return ReadFileBytes((std::filesystem::path(folders.samples) / name).string());
}

HRESULT CodecCanUnloadNow() {
    // GetModuleHandleW neither loads the DLL nor takes a reference, so asking does not keep the
    // DLL loaded.
    const HMODULE codec = GetModuleHandleW(L"orvane-wic.dll");
    if (codec == nullptr) return E_FAIL;
    const auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(codec, "DllCanUnloadNow")));
    return canUnload != nullptr ? canUnload() : E_FAIL;
}

Bytes SetPictureBytes(const std::string& name) {
    for (SetPicture& picture : PictureSet()) {
        // The matching picture's bytes are moved out rather than copied; when no name matches, the
        // result is empty.
        if (picture.name == name) return std::move(picture.bytes);
    }
    return {};
}
