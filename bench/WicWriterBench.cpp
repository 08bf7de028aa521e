// Whether the system's PNG encoder (the Windows Imaging Component) should write the RGB pictures
// too: the 24-bit pictures of the convert benchmark's set, encoded in this process by the imaging
// component (24bppBGR frames; it takes no zlib level or strategy) and by the tool's writer at the
// default settings, best of 3 each. Meant to run under Wine, where the component is Wine's.
//
//   orvane_wic_writer_bench.exe
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "decoders/DecodePicture.h"
#include "tools/encoders/KmlzEncoder.h"
#include "tools/orvane/PngWriter.h"
#include "tools/orvane/UprightImage.h"
#include "tools/samples/CollectionArt.h"

namespace {

// Skips null pointers, so the cleanup after the call chain can release every interface even when
// the chain stopped early and left the later pointers null.
template <typename T>
void Release(T* p) {
    if (p != nullptr) p->Release();
}

// The PNG file's size as the imaging component writes the rows; 0 when it fails.
std::size_t EncodeWithWic(IWICImagingFactory* factory, const UprightPicture& picture) {
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    // WritePixels takes all rows from one buffer at a fixed stride, so each row is copied to
    // offset y × stride; a 640 x 480 picture with a stride of 1920 gives a buffer of 921,600
    // bytes.
    std::vector<BYTE> rows(picture.Stride() * static_cast<std::size_t>(picture.Height()));
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        std::copy_n(picture.Row(y), picture.Stride(), rows.begin() + static_cast<long>(picture.Stride() * y));
    }
    // The format is passed in and out: SetPixelFormat may replace it with the nearest format the
    // encoder takes, and the IsEqualGUID check then fails the run, so only 24bppBGR encodes are
    // timed.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ULARGE_INTEGER end{};
    // A zero offset from the end makes the returned position the stream's length, which is the
    // size of the PNG written.
    const LARGE_INTEGER start{};
    // The && chain stops at the first failing call, so each later pointer stays null.
    const bool ok = SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
                    SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
                    SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
                    SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
                    SUCCEEDED(frame->SetSize(static_cast<UINT>(picture.Width()), static_cast<UINT>(picture.Height()))) &&
                    SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
                    SUCCEEDED(frame->WritePixels(static_cast<UINT>(picture.Height()), static_cast<UINT>(picture.Stride()),
                                                 static_cast<UINT>(rows.size()), rows.data())) &&
                    SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()) &&
                    SUCCEEDED(stream->Seek(start, STREAM_SEEK_END, &end));
    Release(options);
    Release(frame);
    Release(encoder);
    Release(stream);
    // A real PNG file is never 0 bytes, so 0 is free to signal failure.
    return ok ? static_cast<std::size_t>(end.QuadPart) : 0;
}

template <class Encode>
double BestSeconds(Encode encode, std::size_t* bytes) {
    // Larger than any run, so the first run always replaces it.
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        const auto start = std::chrono::steady_clock::now();
        *bytes = encode();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    IWICImagingFactory* factory = nullptr;
    // COM must be initialised before the factory can be created in-process; either failure ends
    // the benchmark.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) ||
        FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory)))) {
        std::fprintf(stderr, "no imaging component\n");
        return 1;
    }
    std::printf("| 24-bit picture | imaging component ms | KB | the tool's writer (fast) ms | KB |\n|---|---:|---:|---:|---:|\n");
    double wicSeconds = 0, toolSeconds = 0, wicBytes = 0, toolBytes = 0;
    for (const CollectionKind kind : kCollectionKinds) {
        for (const auto& [width, height] : {std::pair<std::int32_t, std::int32_t>{640, 480}, {1920, 1080}}) {
            // Each picture is drawn at 24 bits, written as KMLZ and decoded back through
            // DecodePicture, so both writers start from the same pixels a host would get.
            const Bytes file = EncodeKmlz(DrawCollectionPicture(kind, width, height, 24));
            const DecodedPicture decoded = DecodePicture(file.data(), file.size());
            if (decoded.error != PictureError::None) return 1;
            // Converted once here, outside the timing, so the tool's writer is timed on encoding
            // alone.
            const PngImage image = UprightImage(decoded.picture);
            std::size_t wic = 0, tool = 0;
            // The component's time also covers copying the rows and creating the stream and
            // encoder on every run.
            const double w = BestSeconds([&] { return EncodeWithWic(factory, decoded.picture); }, &wic);
            const double t = BestSeconds([&] { return EncodePng(image, PngSettingsFor(PngCompression::Fast, image)).size(); }, &tool);
            // The size is checked only after all three runs, since a failed run still returns
            // quickly with 0.
            if (wic == 0) {
                std::fprintf(stderr, "the imaging component failed\n");
                return 1;
            }
            std::printf("| %s %d x %d | %.1f | %.0f | %.1f | %.0f |\n", CollectionKindName(kind).c_str(), width, height, w * 1e3,
                        wic / 1e3, t * 1e3, tool / 1e3);
            // Totals rather than per-picture ratios: 2 ms against 1 ms plus 20 ms against 10 ms
            // gives a time ratio of 22/11 = 2.00, with the large pictures weighing most.
            wicSeconds += w, toolSeconds += t, wicBytes += static_cast<double>(wic), toolBytes += static_cast<double>(tool);
        }
    }
    std::printf("\nThe imaging component over the tool's writer: time %.2f, bytes %.2f\n", wicSeconds / toolSeconds,
                wicBytes / toolBytes);
    factory->Release();
    CoUninitialize();
    return 0;
}
