// The WebAssembly module's C interface, which orvane.mjs calls: a file's bytes go in through the one
// entry point (ProbePicture, DecodePicture) and come out as the header's facts, or as upright RGBA
// rows from the one PixelExpander, or as the entry point's reason for refusing them.
//
// The module imports nothing; JavaScript reaches its memory through the exported `memory`. Memory
// is capped below 2 GiB (see CMakeLists.txt), and this build takes pictures of at most kMaxPixels
// pixels and files of at most kMaxFileBytes bytes, so that a file, its pixel block and its RGBA
// rows always fit under the cap together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decoders/DecodePicture.h"
#include "decoders/PixelExpander.h"

#define ORVANE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// 2^27 pixels (16384 x 8192, or 11585 square): a pixel block of at most 4 bytes a pixel (rows
// of one 24-bit pixel are padded to 4 bytes) and RGBA of 4 take 1 GiB together.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;
// Room for every file that such a picture can come from: all of its rows stored as literals
// (9 bits a byte in LZSS, 385 bytes for 384 in GP) and a long tail after them.
constexpr std::uint32_t kMaxFileBytes = 768u << 20;
constexpr PictureLimits kLimits{kMaxPixels};

// What orvane.mjs reads after a probe or a decode, at these fixed offsets (little-endian, 4 bytes
// each). error: 0 none, 1 not one of ours, 2 damaged, 3 too large, 4 out of memory.
struct Answer {
    std::int32_t error;
    std::int32_t format;  // 0 gpc, 1 kmlz
    std::int32_t width;
    std::int32_t height;  // rows, upright
    std::int32_t bitsPerPixel;
    char* message;  // UTF-8, messageBytes long; empty (null) on success
    std::uint32_t messageBytes;
    std::uint8_t* rgba;  // width x height x 4 bytes, top row first; decode only
    std::uint32_t rgbaBytes;
};
static_assert(offsetof(Answer, message) == 20 && offsetof(Answer, rgba) == 28 && sizeof(Answer) == 36,
              "orvane.mjs reads the answer at these offsets");

std::int32_t ErrorCode(PictureError error) {
    switch (error) {
    case PictureError::None:
        return 0;
    case PictureError::NotRecognised:
        return 1;
    case PictureError::Damaged:
        return 2;
    case PictureError::TooLarge:
        return 3;
    case PictureError::OutOfMemory:
        return 4;
    }
    return 2;
}

Answer* Reply(PictureError error, const std::string& message, const PictureHeader& header) {
    // new traps when memory cannot be had (TrappingNew.cpp): within the limits above, only a host
    // that refuses to grow the memory gets there.
    auto* answer = new Answer{};
    answer->error = ErrorCode(error);
    if (error == PictureError::None) {
        answer->format = header.format == PictureFormat::Kmlz ? 1 : 0;
        answer->width = header.width;
        answer->height = header.height;
        answer->bitsPerPixel = header.bitsPerPixel;
    } else {
        answer->messageBytes = static_cast<std::uint32_t>(message.size());
        answer->message = new char[message.size()];
        std::memcpy(answer->message, message.data(), message.size());
    }
    return answer;
}

}  // namespace

// Memory for a file's bytes, freed with orvane_free; null when there is none.
ORVANE_EXPORT("orvane_alloc") void* OrvaneAlloc(std::uint32_t bytes) { return std::malloc(bytes != 0 ? bytes : 1); }

ORVANE_EXPORT("orvane_free") void OrvaneFree(void* memory) { std::free(memory); }

// This build's limits: the most pixels a picture may have, the most bytes a file may have.
ORVANE_EXPORT("orvane_max_pixels") std::uint32_t OrvaneMaxPixels() { return static_cast<std::uint32_t>(kMaxPixels); }

ORVANE_EXPORT("orvane_max_file_bytes") std::uint32_t OrvaneMaxFileBytes() { return kMaxFileBytes; }

// The header of the picture in bytes[0, size), or why it will not decode.
ORVANE_EXPORT("orvane_probe") Answer* OrvaneProbe(const std::uint8_t* bytes, std::uint32_t size) {
    const PictureProbe probe = ProbePicture(bytes, size, kLimits);
    return Reply(probe.error, probe.message, probe.header);
}

// The picture in bytes[0, size) as RGBA, or why it does not decode. bytes may be freed afterwards.
ORVANE_EXPORT("orvane_decode") Answer* OrvaneDecode(const std::uint8_t* bytes, std::uint32_t size) {
    Answer* answer;
    {
        const DecodedPicture decoded = DecodePicture(bytes, size, kLimits);
        answer = Reply(decoded.error, decoded.message, decoded.header);
        if (decoded.error != PictureError::None) return answer;
        const PixelExpander expander(decoded.picture, ExpandedFormat::Rgba);
        const std::size_t rowBytes = expander.RowBytes();
        answer->rgbaBytes = static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(decoded.picture.Height()));
        answer->rgba = new std::uint8_t[answer->rgbaBytes];
        expander.ExpandRows(answer->rgba, rowBytes);
    }  // the pixel block is freed here
    return answer;
}

// Frees an answer of orvane_probe or orvane_decode with its message and pixels.
ORVANE_EXPORT("orvane_release") void OrvaneRelease(Answer* answer) {
    if (answer == nullptr) return;
    delete[] answer->message;
    delete[] answer->rgba;
    delete answer;
}
