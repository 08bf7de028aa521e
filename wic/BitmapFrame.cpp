/*
 * Implements the single frame that a decoder hands out, as a COM object holding a shared,
 * read-only FramePicture. Each WIC query for size, pixel format, resolution, palette and pixels is
 * answered by asking that picture. Metadata, colour contexts and thumbnails get the same
 * absent-part results the decoder gives.
 */
#include "wic/BitmapFrame.h"

#include <new>

#include "wic/AbsentParts.h"
#include "wic/ComObject.h"

namespace {

class BitmapFrame final : public ComObject<IWICBitmapFrameDecode> {
public:
    explicit BitmapFrame(std::shared_ptr<const FramePicture> picture) : picture(std::move(picture)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // IWICBitmapFrameDecode derives from IWICBitmapSource, so one pointer serves all three
        // interfaces; any other iid gives Hand a null pointer.
        const bool ours = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IWICBitmapSource) ||
                          IsEqualIID(iid, IID_IWICBitmapFrameDecode);
        return Hand(ours ? static_cast<IWICBitmapFrameDecode*>(this) : nullptr, object);
    }

    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        if (width == nullptr || height == nullptr) return E_INVALIDARG;
        *width = picture->Width();
        *height = picture->Height();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        if (format == nullptr) return E_INVALIDARG;
        *format = picture->PixelFormat();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override {
        if (dpiX == nullptr || dpiY == nullptr) return E_INVALIDARG;
        picture->Resolution(dpiX, dpiY);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override {
        if (palette == nullptr) return E_INVALIDARG;
        const std::vector<WICColor>& colours = picture->Palette();
        // A picture with no palette entries reports WINCODEC_ERR_PALETTEUNAVAILABLE instead of
        // passing an empty list to InitializeCustom.
        if (colours.empty()) return WINCODEC_ERR_PALETTEUNAVAILABLE;
        // InitializeCustom's parameter is a non-const pointer, hence the cast on the picture's
        // const colours.
        return palette->InitializeCustom(const_cast<WICColor*>(colours.data()), static_cast<UINT>(colours.size()));
    }

    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override {
        // The frame checks nothing itself: rect, stride, buffer size and buffer reach the picture
        // unchanged, and its result is returned as is.
        return picture->CopyPixels(rect, stride, bufferSize, buffer);
    }

    // Neither format holds metadata, colour profiles or thumbnails.
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        return NoMetadata(reader);
    }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* count) override {
        return NoColorContexts(count);
    }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override { return NoThumbnail(thumbnail); }

private:
    // Const, so the frame never points at another picture; it shares ownership with the decoder.
    const std::shared_ptr<const FramePicture> picture;
};

}  // namespace

IWICBitmapFrameDecode* CreateBitmapFrame(std::shared_ptr<const FramePicture> picture) {
    // The nothrow form answers nullptr when memory runs out, which GetFrame turns into
    // E_OUTOFMEMORY.
    return new (std::nothrow) BitmapFrame(std::move(picture));
}
