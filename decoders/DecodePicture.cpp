/*
 * Turns a buffer of bytes either into a picture header with the reason it would not decode, or
 * into a decoded picture. The bytes are wrapped in one stream, which is released on every return.
 * ReadHeader runs the KMLZ header check first and the GP one second, and Refusal explains why a
 * file that carries one of the signatures was refused. Probe adds the empty-picture check and the
 * caller's pixel limit. DecodePicture then rewinds the same stream and runs the decoder for the
 * probed format. It maps the decoder's result code to a PictureError and wraps the returned blocks
 * as an UprightPicture.
 */
#include "decoders/DecodePicture.h"

#include <climits>
#include <cstring>
#include <memory>

#include "decoders/LzBitmapDecoder.h"
#include "decoders/RunLengthDecoder.h"
#include "platform/ObjectHeap.h"
#include "plugin/ResultCode.h"
#include "stream/StreamFactories.h"

namespace {

// A stream is destroyed through its own Release.
struct StreamRelease {
    // The stream is released through its own Release and not deleted.
    void operator()(ByteStream* stream) const { stream->Release(); }
};
using StreamPtr = std::unique_ptr<ByteStream, StreamRelease>;

StreamPtr OpenBytes(const void* bytes, std::size_t size) {
    // As the exports read a host's memory: no picture needs more than 2^31 - 1 bytes.
    const auto held = static_cast<std::int32_t>(size > INT32_MAX ? INT32_MAX : size);
    return StreamPtr(WrapMemory(bytes, held));
}

bool StartsWith(const void* bytes, std::size_t size, const char* magic, std::size_t length) {
    // The size is checked first, so memcmp never reads past the buffer.
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// "GP" alone starts many files; "GP" followed by a BITMAPINFOHEADER's size (40) is what a GP
// picture starts with.
bool HasGpSignature(const void* bytes, std::size_t size) {
    return StartsWith(bytes, size, "GP\x28\0\0\0", 6);
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

PictureProbe Failure(PictureError error, std::string message) {
    PictureProbe probe;
    probe.error = error;
    probe.message = std::move(message);
    return probe;
}

// The height comes from layout.rows, a row count, and not from biHeight, which is negative for a
// top-down picture; the direction is kept in storedTopDown instead.
PictureHeader Describe(PictureFormat format, const BitmapInfoHeader& h, const PixelLayout& layout) {
    PictureHeader header;
    header.format = format;
    header.width = h.biWidth;
    header.height = layout.rows;
    header.storedTopDown = layout.topDown;
    header.bitsPerPixel = h.biBitCount;
    header.xPelsPerMeter = h.biXPelsPerMeter;
    header.yPelsPerMeter = h.biYPelsPerMeter;
    return header;
}

// A refusal of a file that carries the signature of format.
PictureProbe Failure(PictureError error, std::string message, PictureFormat format) {
    PictureProbe probe = Failure(error, std::move(message));
    probe.header.format = format;
    return probe;
}

// Why a header after one of our signatures was refused. cutShort: the data ended before the
// header did.
PictureProbe Refusal(PictureFormat format, const BitmapInfoHeader& h, bool cutShort) {
    const std::string name = format == PictureFormat::Gpc ? "GP" : "KMLZ";
    if (cutShort) return Failure(PictureError::Damaged, "the " + name + " picture ends inside its header", format);
    // Example: a complete KMLZ header with 32 bits, one plane and kBiRgb gives "a 32-bit KMLZ
    // picture: KMLZ pictures here have 8, 16 or 24 bits".
    const bool depthTaken = format == PictureFormat::Gpc
                                ? h.biBitCount == 24
                                : h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24;
    if (h.biSize == kBitmapInfoHeaderSize && h.biPlanes == 1 && h.biCompression == kBiRgb && !depthTaken) {
        return Failure(PictureError::Damaged, "a " + std::to_string(h.biBitCount) + "-bit " + name +
                                                  " picture: " + name + " pictures here have " +
                                                  (format == PictureFormat::Gpc ? "24 bits" : "8, 16 or 24 bits"),
                       format);
    }
    PixelLayout layout;
    // A failed layout counts as TooLarge only when the depth is taken, the width is not negative
    // and the height is not INT_MIN; every other refusal falls through to the plain damaged-header
    // message.
    if (depthTaken && h.biWidth >= 0 && h.biHeight != INT_MIN &&
        !ComputePixelLayout(h.biWidth, h.biHeight, h.biBitCount, &layout)) {
        return Failure(PictureError::TooLarge, "the " + name + " picture claims " + SizeText(h.biWidth, h.biHeight) +
                                                   " pixels, more than the 2 GB its rows may take",
                       format);
    }
    return Failure(PictureError::Damaged, "the " + name + " picture's header is damaged", format);
}

// The header through the decoders' own header checks, KMLZ first as in the plug-in's format table.
// The stream stands somewhere after the header on return.
PictureProbe ReadHeader(ByteStream& stream, std::size_t size, const void* bytes) {
    BitmapInfoHeader h{};
    PixelLayout layout{};
    // A null reader pointer means the check keeps no LZSS reader; this path needs the header only.
    switch (CheckLzBitmapHeader(&stream, &h, &layout, nullptr)) {
    case HeaderCheck::Accepted: {
        PictureProbe probe;
        probe.error = PictureError::None;
        probe.header = Describe(PictureFormat::Kmlz, h, layout);
        return probe;
    }
    case HeaderCheck::OutOfMemory:
        return Failure(PictureError::OutOfMemory, "there is not enough memory to read the picture");
    case HeaderCheck::Refused:
        break;
    }
    if (StartsWith(bytes, size, "KMLZ", 4)) {
        // The check is refused with the stream at its end when the data ran out before the header
        // did; the seek to the end moves the stream, which no longer matters here.
        const bool cutShort = stream.Seek(0, ByteStream::FromCurrent) == stream.Seek(0, ByteStream::FromEnd);
        return Refusal(PictureFormat::Kmlz, h, cutShort);
    }

    // Rewound because the KMLZ check consumed bytes, and h cleared so that fields read as KMLZ
    // cannot reach a GP refusal.
    stream.Seek(0, ByteStream::FromStart);
    h = BitmapInfoHeader{};
    if (ReadGpHeader(&stream, &h, &layout)) {
        PictureProbe probe;
        probe.error = PictureError::None;
        probe.header = Describe(PictureFormat::Gpc, h, layout);
        return probe;
    }
    // A GP header takes 2 + 40 = 42 bytes, so a 30-byte file with the GP signature is reported as
    // ending inside its header.
    if (HasGpSignature(bytes, size)) return Refusal(PictureFormat::Gpc, h, size < 2 + kBitmapInfoHeaderSize);
    return Failure(PictureError::NotRecognised, "not a GP or KMLZ picture");
}

PictureProbe Probe(ByteStream& stream, const void* bytes, std::size_t size, const PictureLimits& limits) {
    PictureProbe probe = ReadHeader(stream, size, bytes);
    if (probe.error != PictureError::None) return probe;
    const PictureHeader& h = probe.header;
    // Zero width or height is refused before the limit check, so an empty picture is Damaged and
    // never TooLarge.
    if (h.width == 0 || h.height == 0) {
        return Failure(PictureError::Damaged, "the picture has no pixels (" + SizeText(h.width, h.height) + ")",
                       h.format);
    }
    // The product is taken in 64 bits. Example: with maxPixels 1,000,000, a 1920 x 1080 picture
    // has 2,073,600 pixels and is refused.
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    if (limits.maxPixels != 0 && pixels > limits.maxPixels) {
        return Failure(PictureError::TooLarge, "the picture is " + SizeText(h.width, h.height) +
                                                   " pixels, more than the " + std::to_string(limits.maxPixels) +
                                                   " this program takes",
                       h.format);
    }
    return probe;
}

// Wrapping memory fails only when the stream cannot be allocated, hence OutOfMemory.
PictureProbe NoStream() { return Failure(PictureError::OutOfMemory, "there is not enough memory to read the picture"); }

}  // namespace

PictureProbe ProbePicture(const void* bytes, std::size_t size, const PictureLimits& limits) {
    const StreamPtr stream = OpenBytes(bytes, size);
    if (!stream) return NoStream();
    return Probe(*stream, bytes, size, limits);
}

DecodedPicture DecodePicture(const void* bytes, std::size_t size, const PictureLimits& limits) {
    DecodedPicture decoded;
    const StreamPtr stream = OpenBytes(bytes, size);
    // The probe reads the same stream that the decoder will read, so the bytes are wrapped only
    // once.
    PictureProbe probe = stream ? Probe(*stream, bytes, size, limits) : NoStream();
    decoded.error = probe.error;
    decoded.message = std::move(probe.message);
    decoded.header = probe.header;
    if (decoded.error != PictureError::None) return decoded;

    // The decoder reads its stream from the start, as the plug-in's exports hand it over.
    stream->Seek(0, ByteStream::FromStart);
    // The probe's format picks the decoder; only KMLZ and GP reach this point.
    PictureDecoder* decoder =
        decoded.header.format == PictureFormat::Kmlz ? CreateLzBitmapDecoder() : CreateRunLengthDecoder();
    HLOCAL info = nullptr;
    HLOCAL pixels = nullptr;
    // A decoder that could not be created is treated as ResultInputError, the same as a block
    // allocation failing inside GetPicture.
    const std::int32_t result =
        decoder != nullptr ? decoder->GetPicture(stream.get(), &pixels, &info, nullptr, 0) : ResultInputError;
    if (decoder != nullptr) FreeObject(decoder);
    if (result != ResultSuccess) {
        // ResultInputError becomes OutOfMemory; any other failing code, such as ResultUnsupported
        // from a header the decoder refused, becomes Damaged.
        decoded.error = result == ResultInputError ? PictureError::OutOfMemory : PictureError::Damaged;
        decoded.message = result == ResultInputError
                              ? "there is not enough memory for a picture of " +
                                    SizeText(decoded.header.width, decoded.header.height) + " pixels"
                              : "the picture's header is damaged";
        return decoded;
    }
    decoded.picture = UprightPicture::FromBlocks(info, pixels, &decoded.message);
    // An empty picture from FromBlocks marks the result Damaged, with whatever message FromBlocks
    // wrote.
    if (decoded.picture.Empty()) decoded.error = PictureError::Damaged;
    return decoded;
}
