// What the codec's tests do as a WIC program does: COM for a thread, the imaging factory, streams
// over bytes, decoders found by WIC or made by CLSID, and any bitmap source converted by WIC's own
// format converter to 32-bit blue-green-red-alpha rows.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "tests/support/Fixtures.h"

using Microsoft::WRL::ComPtr;

// COM started on the calling thread (COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED) for a scope.
class ComApartment {
public:
    explicit ComApartment(DWORD model) : result(CoInitializeEx(nullptr, model)) {}
    ~ComApartment() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT Result() const { return result; }

private:
    HRESULT result;
};

// "0x88982F50" and the like, for failure messages.
std::string HexResult(HRESULT result);

ComPtr<IWICImagingFactory> ImagingFactory();

// A stream over its own copy of bytes, at its start.
ComPtr<IStream> MemoryStream(const Bytes& bytes);

// The decoder that WIC picks for bytes by their content.
HRESULT DecoderFor(IWICImagingFactory* factory, const Bytes& bytes, ComPtr<IWICBitmapDecoder>* decoder);

// A decoder of ours made by its CLSID, not yet initialised.
ComPtr<IWICBitmapDecoder> MakeDecoder(REFCLSID decoder);

GUID ContainerOf(IWICBitmapDecoder* decoder);

// A picture as 32-bit rows of blue, green, red, alpha, top row first, 4 * width bytes a row.
struct Bgra {
    UINT width = 0;
    UINT height = 0;
    Bytes pixels;
    bool operator==(const Bgra& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// The source's pixels of `rect` (nullptr: all) through WIC's format converter.
HRESULT ConvertToBgra(IWICImagingFactory* factory, IWICBitmapSource* source, const WICRect* rect, Bgra* out);

// The rectangle of a picture, for comparing a part with the whole.
Bgra Crop(const Bgra& picture, const WICRect& rect);

// Frame 0 of the decoder as BGRA, with a description of the failure (empty on success).
std::string DecodeFrameToBgra(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, Bgra* out);

// The file's bytes; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);

// Where the test program finds the files made before it runs.
struct TestFolders {
    std::string samples;   // the six samples
    std::string expected;  // NAME.png from the native orvane convert of each sample and set picture
};
const TestFolders& Folders();
void SetFolders(TestFolders folders);

// A file name without its extension.
std::string StemOf(const std::string& name);

// The reference: the PNG that orvane convert wrote for the picture named stem, as BGRA.
bool ExpectedBgra(const std::string& stem, Bgra* out);

// The bytes of the picture set's picture of that name.
Bytes SetPictureBytes(const std::string& name);

// The samples' file names (GP first, then KMLZ), and their bytes.
std::vector<std::string> SampleNames();
Bytes SampleBytes(const std::string& name);

// orvane-wic.dll's own DllCanUnloadNow, as COM asks it (E_FAIL when the DLL is not loaded).
HRESULT CodecCanUnloadNow();
