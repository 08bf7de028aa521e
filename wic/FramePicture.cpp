/*
 * Turns an upright decoded picture into what a WIC frame serves. The pixel format and resolution
 * are derived from the picture on each call, while the palette is built once in the constructor.
 * CopyPixels checks the rectangle, the stride and the buffer size before it copies anything, so
 * rows are written only when all of them fit.
 */
#include "wic/FramePicture.h"

#include <cstdint>
#include <cstring>

#include "wic/CodecFormats.h"

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kDefaultDpi = 96.0;

// For example, 3780 pixels per metre gives 3780 × 0.0254 = 96.012 dpi; zero or a negative value
// falls back to 96.
double DotsPerInch(std::int32_t pelsPerMeter) { return pelsPerMeter > 0 ? pelsPerMeter * kMetresPerInch : kDefaultDpi; }

std::vector<WICColor> PaletteOf(const UprightPicture& picture) {
    // Every index the rows use falls inside the palette (black past the colour table), so that
    // converters never look up a colour it does not hold.
    const auto entries = static_cast<std::size_t>(picture.PaletteEntries());
    std::vector<WICColor> palette(entries);
    const std::uint8_t* table = picture.ColourTable();  // blue, green, red, 0; black past the table
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* c = table + 4 * i;
        // Each table entry holds blue, green, red in that order, so c[2] goes to bits 16 to 23,
        // and alpha is forced to 0xFF.
        palette[i] = 0xFF000000u | static_cast<WICColor>(c[2]) << 16 | static_cast<WICColor>(c[1]) << 8 | c[0];
    }
    return palette;
}

}  // namespace

// The palette reads this->picture because the parameter has already been moved from. That works
// only because palette is declared after picture and so is initialised after it.
FramePicture::FramePicture(UprightPicture picture) : picture(std::move(picture)), palette(PaletteOf(this->picture)) {}

const WICPixelFormatGUID& FramePicture::PixelFormat() const { return PixelFormatOf(picture.BitsPerPixel()); }

void FramePicture::Resolution(double* dpiX, double* dpiY) const {
    *dpiX = DotsPerInch(picture.DeliveredHeader().biXPelsPerMeter);
    *dpiY = DotsPerInch(picture.DeliveredHeader().biYPelsPerMeter);
}

HRESULT FramePicture::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) const {
    const WICRect whole{0, 0, picture.Width(), picture.Height()};
    const WICRect r = rect != nullptr ? *rect : whole;
    // The sums are taken in 64 bits so that a large X plus Width cannot overflow int32 and slip
    // past the bound.
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 ||
        static_cast<std::int64_t>(r.X) + r.Width > whole.Width ||
        static_cast<std::int64_t>(r.Y) + r.Height > whole.Height) {
        return E_INVALIDARG;
    }
    if (buffer == nullptr) return E_INVALIDARG;
    if (r.Width == 0 || r.Height == 0) return S_OK;

    const std::size_t pixelBytes = static_cast<std::size_t>(picture.BitsPerPixel() / 8);
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(r.Width) * pixelBytes;
    if (stride < rowBytes) return E_INVALIDARG;
    // The last row needs only rowBytes, not a full stride: 3 rows of 10 pixels at 24 bits with
    // stride 32 need 32 × 2 + 30 = 94 bytes.
    if (static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(r.Height - 1) + rowBytes > bufferSize) {
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    }
    for (std::int32_t y = 0; y < r.Height; ++y) {
        std::memcpy(buffer + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y),
                    picture.Row(r.Y + y) + static_cast<std::size_t>(r.X) * pixelBytes, static_cast<std::size_t>(rowBytes));
    }
    return S_OK;
}
