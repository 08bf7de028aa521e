#include "plugin/Exports.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#include "orvane/Version.h"
#include "platform/ObjectHeap.h"
#include "plugin/FormatTable.h"
#include "plugin/ResultCode.h"
#include "stream/StreamFactories.h"

namespace {

constexpr int kInfoCount = 2 + 2 * kFormatCount;
constexpr std::int32_t kIsSupportedWindow = 2048;

const char kInterfaceVersion[] = "00IN";
const char kTitle[] = "Orvane " ORVANE_VERSION " import filter for GP run-length and KMLZ compressed pictures";

enum InputKind : unsigned int { FromFile = 0, FromMemory = 1 };

// Offers the stream to each format in table order, rewinding between attempts, until an answer
// other than refusal comes back; releases the stream on every path. noDecoder is the answer when a
// row's decoder cannot be made.
template <class Operation>
int Probe(ByteStream* stream, int refusal, int noDecoder, Operation operation) {
    const std::int32_t position = stream->Seek(0, ByteStream::FromCurrent);
    int result = refusal;
    for (const FormatEntry& row : FormatTable) {
        PictureDecoder* decoder = row.factory();
        if (decoder == nullptr) {
            result = noDecoder;
            break;
        }
        result = operation(*decoder);
        FreeObject(decoder);
        if (result != refusal) break;
        stream->Seek(position, ByteStream::FromStart);
    }
    stream->Release();
    return result;
}

// A memory size as a stream takes it. No picture needs more than 2^31 - 1 bytes and the host's block
// holds the whole picture, so a larger size reads as that; a negative one gives an empty block.
std::int32_t MemorySize(LONG_PTR length) {
    if (length > INT32_MAX) return INT32_MAX;
    return length < 0 ? -1 : static_cast<std::int32_t>(length);
}

// The stream that GetPictureInfo and GetPicture read, or none for an unknown input kind or when it
// cannot be made. A path is narrow or UTF-16, as the export was called; an offset in a file may lie
// beyond 4 GB.
template <class Char>
ByteStream* OpenInput(const Char* input, LONG_PTR length, unsigned int flag) {
    switch (flag & 3) {
    case FromFile:
        return OpenFileStream(input, static_cast<std::int64_t>(length));
    case FromMemory:
        return WrapMemory(input, MemorySize(length));
    default:
        return nullptr;
    }
}

const char* InfoText(int infoNumber) {
    if (infoNumber == 0) return kInterfaceVersion;
    if (infoNumber == 1) return kTitle;
    const FormatEntry& row = FormatTable[(infoNumber - 2) / 2];
    return infoNumber % 2 == 0 ? row.extension : row.description;
}

// Copies a text into the host's buffer with the platform's bounded copy and answers the characters
// that now stand there, with the terminating zero.
int PlaceText(const char* text, LPSTR buffer, int bufferLength) {
    lstrcpynA(buffer, text, bufferLength);
    return lstrlenA(buffer) + 1;
}

int PlaceText(const char* text, LPWSTR buffer, int bufferLength) {
    // The texts are ASCII: each character widens to one UTF-16 unit.
    WCHAR wide[128];
    std::size_t i = 0;
    for (; text[i] != '\0' && i + 1 < sizeof wide / sizeof wide[0]; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    wide[i] = 0;
    lstrcpynW(buffer, wide, bufferLength);
    return lstrlenW(buffer) + 1;
}

static_assert(sizeof kTitle < 128, "the title fits the wide copy");

template <class Char>
int PluginInfo(int infoNumber, Char* buffer, int bufferLength) {
    if (infoNumber < 0 || infoNumber >= kInfoCount || bufferLength < 1) return 0;
    return PlaceText(InfoText(infoNumber), buffer, bufferLength);
}

// fileName is the host's, handed to the decoders, which recognise by content and never read it.
int Recognise(LPCSTR fileName, ULONG_PTR fileOrData) {
    // Handles are small numbers; an address always has some of its upper 16 bits set.
    ByteStream* stream = (fileOrData >> 16) == 0
                             ? WrapFileHandle(reinterpret_cast<HANDLE>(fileOrData))
                             : WrapMemory(reinterpret_cast<const void*>(fileOrData), kIsSupportedWindow);
    if (stream == nullptr) return 0;
    return Probe(stream, 0, 0,
                 [&](PictureDecoder& decoder) { return decoder.IsSupported(fileName, stream); });
}

template <class Char>
int Describe(const Char* input, LONG_PTR length, unsigned int flag, PictureInfo* info) {
    ByteStream* stream = OpenInput(input, length, flag);
    if (stream == nullptr) return ResultInputError;
    return Probe(stream, ResultUnsupported, ResultInputError,
                 [&](PictureDecoder& decoder) { return decoder.GetPictureInfo(stream, info); });
}

template <class Char>
int Decode(const Char* input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut, HLOCAL* pixelBlockOut) {
    ByteStream* stream = OpenInput(input, length, flag);
    if (stream == nullptr) return ResultInputError;
    // The host's callback is never called: decoding reports no progress and cannot be cancelled.
    return Probe(stream, ResultUnsupported, ResultInputError, [&](PictureDecoder& decoder) {
        return decoder.GetPicture(stream, pixelBlockOut, infoBlockOut, nullptr, 0);
    });
}

}  // namespace

extern "C" {

int WINAPI GetPluginInfo(int infoNumber, LPSTR buffer, int bufferLength) {
    return PluginInfo(infoNumber, buffer, bufferLength);
}

int WINAPI GetPluginInfoW(int infoNumber, LPWSTR buffer, int bufferLength) {
    return PluginInfo(infoNumber, buffer, bufferLength);
}

int WINAPI IsSupported(LPCSTR fileName, ULONG_PTR fileOrData) { return Recognise(fileName, fileOrData); }

int WINAPI IsSupportedW(LPCWSTR, ULONG_PTR fileOrData) { return Recognise(nullptr, fileOrData); }

int WINAPI GetPictureInfo(LPCSTR input, LONG_PTR length, unsigned int flag, PictureInfo* info) {
    return Describe(input, length, flag, info);
}

int WINAPI GetPictureInfoW(LPCWSTR input, LONG_PTR length, unsigned int flag, PictureInfo* info) {
    return Describe(input, length, flag, info);
}

int WINAPI GetPicture(LPCSTR input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut, HLOCAL* pixelBlockOut,
                      ProgressCallback, LONG_PTR) {
    return Decode(input, length, flag, infoBlockOut, pixelBlockOut);
}

int WINAPI GetPictureW(LPCWSTR input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut,
                       HLOCAL* pixelBlockOut, ProgressCallback, LONG_PTR) {
    return Decode(input, length, flag, infoBlockOut, pixelBlockOut);
}

int WINAPI GetPreview(LPCSTR, LONG_PTR, unsigned int, HLOCAL*, HLOCAL*, ProgressCallback, LONG_PTR) {
    return ResultNotImplemented;
}

int WINAPI GetPreviewW(LPCWSTR, LONG_PTR, unsigned int, HLOCAL*, HLOCAL*, ProgressCallback, LONG_PTR) {
    return ResultNotImplemented;
}
}
