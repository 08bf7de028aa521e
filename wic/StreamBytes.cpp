#include "wic/StreamBytes.h"

#include <algorithm>
#include <climits>

#include "decoders/DecodePicture.h"

namespace {

// The decoders read no more of a file than this.
constexpr std::size_t kLargestFile = INT32_MAX;
constexpr ULONG kChunk = 1 << 20;

// Appends the stream's next bytes until bytes holds `upTo` or the stream ends; *ended says which.
HRESULT ReadUpTo(IStream* stream, std::size_t upTo, std::vector<std::uint8_t>* bytes, bool* ended) {
    *ended = false;
    while (bytes->size() < upTo) {
        const std::size_t held = bytes->size();
        const ULONG asked = static_cast<ULONG>(std::min<std::size_t>(kChunk, upTo - held));
        bytes->resize(held + asked);
        ULONG read = 0;
        const HRESULT result = stream->Read(bytes->data() + held, asked, &read);
        bytes->resize(held + std::min(read, asked));
        if (FAILED(result)) return result;
        // S_FALSE or no bytes at all: the stream has ended. Fewer bytes than asked with S_OK
        // only say that this call gave fewer.
        if (result == S_FALSE || read == 0) {
            *ended = true;
            return S_OK;
        }
    }
    return S_OK;
}

// The stream's size where it tells it, so that a whole file needs one allocation.
std::size_t SizeHint(IStream* stream) {
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return 0;
    return static_cast<std::size_t>(std::min<ULONGLONG>(stat.cbSize.QuadPart, kLargestFile));
}

}  // namespace

HRESULT ReadPictureHead(IStream* stream, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    const LARGE_INTEGER start{};
    const HRESULT result = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(result)) return result;
    bool ended = false;
    return ReadUpTo(stream, kProbeBytes, bytes, &ended);
}

HRESULT ReadPictureBytes(IStream* stream, std::vector<std::uint8_t>* bytes) {
    const HRESULT result = ReadPictureHead(stream, bytes);
    // Fewer bytes than asked for: the stream ended within them.
    if (FAILED(result) || bytes->size() < kProbeBytes) return result;
    const PictureError verdict = ProbePicture(bytes->data(), bytes->size()).error;
    if (verdict == PictureError::NotRecognised || verdict == PictureError::TooLarge) return S_OK;

    bytes->reserve(std::max(SizeHint(stream), bytes->size()));
    bool ended = false;
    return ReadUpTo(stream, kLargestFile, bytes, &ended);
}
