// GetPictureInfo and GetPicture over a memory image, with the host's other flag bits set from the
// first input byte. Each picture is decoded twice, into blocks prefilled with 0x00 and with 0xFF:
// any byte handed over that the decoder did not write differs between the two. Both exports must
// agree on whether the data is a picture and on what it is. DecodePicture, the other hosts' way in,
// must give the same picture turned upright, expand it within bounds, and refuse what the exports
// refuse.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "decoders/BitmapInfoHeader.h"
#include "decoders/DecodePicture.h"
#include "decoders/PixelExpander.h"
#include "fuzz/FuzzChecks.h"
#include "plugin/Exports.h"
#include "plugin/ResultCode.h"

namespace {

// Never a block: the host's variables must still hold it after a refusal.
HLOCAL const kUntouched = reinterpret_cast<HLOCAL>(static_cast<std::uintptr_t>(0x5EED0001));

struct Decoded {
    int result;
    HLOCAL info = kUntouched;
    HLOCAL pixels = kUntouched;
};

Decoded Decode(const std::uint8_t* data, std::int32_t size, unsigned int flag, int fill) {
    seams::Reset();
    seams::SetLocalAllocLimit(kFuzzLocalAllocLimit);
    seams::SetLocalAllocFill(fill);
    Decoded d;
    d.result = GetPicture(reinterpret_cast<LPCSTR>(data), size, flag, &d.info, &d.pixels, nullptr, 0);
    FUZZ_CHECK(d.result == ResultSuccess || d.result == ResultUnsupported || d.result == ResultInputError);
    if (d.result != ResultSuccess) FUZZ_CHECK(d.info == kUntouched && d.pixels == kUntouched);
    return d;
}

bool SameBlock(HLOCAL a, HLOCAL b) {
    return LocalSize(a) == LocalSize(b) && std::memcmp(a, b, LocalSize(a)) == 0;
}

// DecodePicture of the same bytes against what GetPicture gave (result, and the pixel block when
// it succeeded); the expansions run over every row, so a row read out of bounds shows.
void CheckDecodePicture(const std::uint8_t* data, std::int32_t size, int result, HLOCAL pixels, const PictureInfo& info) {
    seams::Reset();
    seams::SetLocalAllocLimit(kFuzzLocalAllocLimit);
    const DecodedPicture decoded = DecodePicture(data, static_cast<std::size_t>(size));
    if (result == ResultUnsupported) FUZZ_CHECK(decoded.error != PictureError::None);
    if (decoded.error != PictureError::None) {
        FUZZ_CHECK(!decoded.message.empty() && decoded.picture.Empty());
        // Only an empty picture, or one beyond the allocation limit, is refused that the exports take.
        if (result == ResultSuccess) FUZZ_CHECK(info.width == 0 || info.height == 0 || decoded.error == PictureError::OutOfMemory);
        return;
    }
    FUZZ_CHECK(result == ResultSuccess);
    const UprightPicture& picture = decoded.picture;
    FUZZ_CHECK(picture.Width() == info.width && picture.BitsPerPixel() == info.colorDepth);
    const auto* bottomUp = static_cast<const std::uint8_t*>(pixels);
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        const std::size_t stored = static_cast<std::size_t>(picture.Height() - 1 - y) * picture.Stride();
        FUZZ_CHECK(std::memcmp(picture.Row(y), bottomUp + stored, picture.Stride()) == 0);
    }
    const PixelExpander expander(picture, ExpandedFormat::Rgba);
    std::uint8_t* row = static_cast<std::uint8_t*>(std::malloc(expander.RowBytes()));
    FUZZ_CHECK(row != nullptr);
    for (std::int32_t y = 0; y < picture.Height(); ++y) expander.ExpandRow(y, row);
    std::free(row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    if (inputSize < 1 || inputSize > 0x7FFFFFFF) return 0;
    // Kind 1 (memory) always; the host's own option bits from the first byte, low and high.
    const unsigned int flag = 1u | (input[0] & 0xFCu) | static_cast<unsigned int>(input[0]) << 24;
    const std::uint8_t* data = input + 1;
    const auto size = static_cast<std::int32_t>(inputSize - 1);
    const LiveCounts before;

    PictureInfo info;
    std::memset(&info, 0xA5, sizeof info);
    PictureInfo untouched = info;
    seams::Reset();
    const int infoResult = GetPictureInfo(reinterpret_cast<LPCSTR>(data), size, flag, &info);
    FUZZ_CHECK(infoResult == ResultSuccess || infoResult == ResultUnsupported);
    if (infoResult != ResultSuccess) {
        FUZZ_CHECK(std::memcmp(&info, &untouched, sizeof info) == 0);
    } else {
        FUZZ_CHECK(info.left == 0 && info.top == 0 && info.xDensity == 0 && info.yDensity == 0);
        FUZZ_CHECK(info.textInfo == 0);
        FUZZ_CHECK(info.colorDepth == 8 || info.colorDepth == 16 || info.colorDepth == 24);
    }
    FUZZ_CHECK(before.Unchanged());

    const Decoded zeros = Decode(data, size, flag, 0x00);
    const Decoded ones = Decode(data, size, flag, 0xFF);
    FUZZ_CHECK(zeros.result == ones.result);
    if (infoResult == ResultUnsupported) FUZZ_CHECK(zeros.result == ResultUnsupported);
    if (infoResult == ResultSuccess) FUZZ_CHECK(zeros.result != ResultUnsupported);
    if (zeros.result == ResultInputError) {
        // Only a pixel block beyond the allocation limit may be refused.
        FUZZ_CHECK(infoResult == ResultSuccess);
        const std::int64_t stride = ((static_cast<std::int64_t>(info.width) * info.colorDepth + 31) & ~31) / 8;
        const std::int64_t rows = info.height < 0 ? -static_cast<std::int64_t>(info.height) : info.height;
        FUZZ_CHECK(stride * rows + 768 > static_cast<std::int64_t>(kFuzzLocalAllocLimit));
    }

    CheckDecodePicture(data, size, zeros.result, zeros.pixels, info);

    if (zeros.result == ResultSuccess) {
        FUZZ_CHECK(SameBlock(zeros.info, ones.info));
        FUZZ_CHECK(SameBlock(zeros.pixels, ones.pixels));
        // The information block describes what GetPictureInfo reported, turned bottom-up.
        BitmapInfoHeader header;
        FUZZ_CHECK(LocalSize(zeros.info) >= sizeof header);
        std::memcpy(&header, zeros.info, sizeof header);
        FUZZ_CHECK(header.biSize == 40 && header.biPlanes == 1 && header.biCompression == 0);
        FUZZ_CHECK(header.biWidth == info.width && header.biBitCount == info.colorDepth);
        FUZZ_CHECK(header.biHeight >= 0 &&
                   static_cast<std::int64_t>(header.biHeight) ==
                       (info.height < 0 ? -static_cast<std::int64_t>(info.height) : info.height));
        if (header.biBitCount == 8) FUZZ_CHECK(LocalSize(zeros.info) >= 40u + 4u * 256u);
        // The rows and the 768 spare bytes, never fewer.
        const std::int64_t stride = ((static_cast<std::int64_t>(header.biWidth) * header.biBitCount + 31) & ~31) / 8;
        FUZZ_CHECK(static_cast<std::int64_t>(LocalSize(zeros.pixels)) >= stride * header.biHeight + 768);
        // Hosts copy biSizeImage bytes of pixels: exactly the delivered rows.
        FUZZ_CHECK(static_cast<std::int64_t>(header.biSizeImage) == stride * header.biHeight);
        for (HLOCAL block : {zeros.info, zeros.pixels, ones.info, ones.pixels}) {
            FUZZ_CHECK(LocalFree(block) == nullptr);
        }
    }
    FUZZ_CHECK(before.Unchanged());
    return 0;
}
