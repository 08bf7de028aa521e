#include "wic/BitmapDecoder.h"

#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "decoders/DecodePicture.h"
#include "wic/AbsentParts.h"
#include "wic/BitmapFrame.h"
#include "wic/ComBoundary.h"
#include "wic/ComObject.h"
#include "wic/PictureResult.h"
#include "wic/StreamBytes.h"

using Microsoft::WRL::ComPtr;

namespace {

// An exclusive lock held for a scope.
class Exclusive {
public:
    explicit Exclusive(SRWLOCK& lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~Exclusive() { ReleaseSRWLockExclusive(&lock); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    SRWLOCK& lock;
};

// Restores a stream's position when it goes out of scope.
class KeptPosition {
public:
    explicit KeptPosition(IStream* stream) : stream(stream) {
        const LARGE_INTEGER none{};
        kept = SUCCEEDED(stream->Seek(none, STREAM_SEEK_CUR, &position));
    }
    ~KeptPosition() {
        if (!kept) return;
        LARGE_INTEGER back;
        back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
    }
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;
    bool Kept() const { return kept; }

private:
    IStream* stream;
    ULARGE_INTEGER position{};
    bool kept = false;
};

class BitmapDecoder final : public ComObject<IWICBitmapDecoder> {
public:
    explicit BitmapDecoder(const CodecFormat& format) : format(format) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        const bool ours = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IWICBitmapDecoder);
        return Hand(ours ? static_cast<IWICBitmapDecoder*>(this) : nullptr, object);
    }

    // Whether this decoder takes the stream, which is left where it was. A stream of another kind
    // is refused (WINCODEC_ERR_UNKNOWNIMAGEFORMAT); one of this format whose header the decoders
    // take can be decoded whole; a damaged or too large one of this format cannot be decoded.
    HRESULT STDMETHODCALLTYPE QueryCapability(IStream* stream, DWORD* capability) override {
        if (stream == nullptr || capability == nullptr) return E_INVALIDARG;
        *capability = 0;
        return Guarded([&] {
            const KeptPosition position(stream);
            if (!position.Kept()) return WINCODEC_ERR_STREAMREAD;
            std::vector<std::uint8_t> head;
            const HRESULT read = ReadPictureHead(stream, &head);
            if (FAILED(read)) return read;
            const HRESULT verdict = Verdict(ProbePicture(head.data(), head.size()));
            if (verdict == S_OK) *capability = WICBitmapDecoderCapabilityCanDecodeAllImages;
            return verdict == WINCODEC_ERR_BADHEADER || verdict == WINCODEC_ERR_IMAGESIZEOUTOFRANGE ? S_OK : verdict;
        });
    }

    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, WICDecodeOptions) override {
        if (stream == nullptr) return E_INVALIDARG;
        return Guarded([&] {
            const Exclusive locked(lock);
            if (picture) return WINCODEC_ERR_WRONGSTATE;
            std::vector<std::uint8_t> bytes;
            const HRESULT read = ReadPictureBytes(stream, &bytes);
            if (FAILED(read)) return read;
            // The header first: a picture of the other format is refused before it is decoded.
            const HRESULT verdict = Verdict(ProbePicture(bytes.data(), bytes.size()));
            if (FAILED(verdict)) return verdict;
            DecodedPicture decoded = DecodePicture(bytes.data(), bytes.size());
            if (decoded.error != PictureError::None) return PictureResult(decoded.error);
            picture = std::make_shared<const FramePicture>(std::move(decoded.picture));
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* container) override {
        if (container == nullptr) return E_INVALIDARG;
        *container = format.container;
        return S_OK;
    }

    // What WIC's registry says of this decoder, as the documentation has it done.
    HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo** info) override {
        if (info == nullptr) return E_INVALIDARG;
        *info = nullptr;
        ComPtr<IWICImagingFactory> factory;
        HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
        if (FAILED(result)) return result;
        ComPtr<IWICComponentInfo> component;
        result = factory->CreateComponentInfo(format.decoder, &component);
        if (FAILED(result)) return result;
        return component->QueryInterface(IID_PPV_ARGS(info));
    }

    // One frame, and no palette, metadata, preview, thumbnail or colour profile of the container.
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        return NoMetadata(reader);
    }
    HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** preview) override { return NoPreview(preview); }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* count) override {
        return NoColorContexts(count);
    }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override { return NoThumbnail(thumbnail); }

    HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override {
        if (count == nullptr) return E_INVALIDARG;
        if (!Decoded()) return WINCODEC_ERR_NOTINITIALIZED;
        *count = 1;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
        if (frame == nullptr) return E_INVALIDARG;
        *frame = nullptr;
        std::shared_ptr<const FramePicture> decoded = Decoded();
        if (!decoded) return WINCODEC_ERR_NOTINITIALIZED;
        if (index != 0) return E_INVALIDARG;
        *frame = CreateBitmapFrame(std::move(decoded));
        return *frame != nullptr ? S_OK : E_OUTOFMEMORY;
    }

private:
    // What the header says of the stream for this decoder: S_OK when it decodes a picture of this
    // format, WINCODEC_ERR_UNKNOWNIMAGEFORMAT for anything else but one of this format that
    // cannot be decoded, whose own failure it gives.
    HRESULT Verdict(const PictureProbe& probe) const {
        const bool carriesFormat = probe.error == PictureError::None || probe.error == PictureError::Damaged ||
                                   probe.error == PictureError::TooLarge;
        if (carriesFormat && probe.header.format != format.format) return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
        return PictureResult(probe.error);
    }

    std::shared_ptr<const FramePicture> Decoded() {
        const Exclusive locked(lock);
        return picture;
    }

    const CodecFormat& format;
    SRWLOCK lock = SRWLOCK_INIT;
    std::shared_ptr<const FramePicture> picture;  // set once, by Initialize
};

}  // namespace

IWICBitmapDecoder* CreateBitmapDecoder(const CodecFormat& format) { return new (std::nothrow) BitmapDecoder(format); }
