#include "tools/orvane/PngSettings.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// What a picture is, as far as compressing it goes.
enum class Look {
    FewColours,  // drawings, pixel art, dithered pictures: flat areas and repeated patterns
    Smooth,      // many colours that change little from pixel to pixel: photographs, gradients
    Noisy,       // many colours, neighbours unrelated: nothing to find but the byte frequencies
    Random,      // noisy, and its bytes as frequent as each other: nothing to find at all
};

// At most this many colours make a drawing rather than a photograph (a palette picture's used
// entries; an RGB picture's colours in the sampled rows).
constexpr std::size_t kFewColours = 128;
// Rows looked at in an RGB picture, spread over its height.
constexpr std::int32_t kSampleRows = 32;
// The mean difference of a byte from the one a pixel to its left above which a picture is noise:
// random bytes differ by 64 on average, a photograph's grain by a few.
constexpr std::uint32_t kNoisyDifference = 32;
// Bits of information a byte of a noisy picture's sample holds above which Huffman coding could save
// less than 1% (8 bits: every value as frequent as any other).
constexpr double kRandomBits = 7.92;

// The entropy of the bytes counted, in bits a byte.
double BitsPerByte(const std::array<std::uint64_t, 256>& counts) {
    std::uint64_t total = 0;
    for (const std::uint64_t n : counts) total += n;
    double bits = 0;
    for (const std::uint64_t n : counts) {
        const double share = static_cast<double>(n) / static_cast<double>(total);
        if (n != 0) bits -= share * std::log2(share);
    }
    return bits;
}

// Counts distinct RGB colours up to a cap, in a small open-addressed table.
class ColourCount {
public:
    ColourCount() { slots.fill(kEmpty); }
    // False once more than kFewColours colours were seen.
    bool Add(std::uint32_t colour) {
        std::uint32_t i = (colour * 0x9E3779B1u) >> (32 - kBits);
        while (slots[i] != colour) {
            if (slots[i] == kEmpty) {
                slots[i] = colour;
                ++count;
                break;
            }
            i = (i + 1) & (kSlots - 1);
        }
        return count <= kFewColours;
    }

private:
    static constexpr int kBits = 10;
    static constexpr std::uint32_t kSlots = 1u << kBits;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
    std::array<std::uint32_t, kSlots> slots;
    std::size_t count = 0;
};

Look LookOf(const PngImage& image) {
    if (image.kind == PngImage::Kind::Indexed) {
        return image.palette.size() / 3 <= kFewColours ? Look::FewColours : Look::Smooth;
    }
    ColourCount colours;
    bool few = true;
    std::uint64_t difference = 0, bytes = 0;
    std::array<std::uint64_t, 256> counts{};
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    const std::int32_t step = image.height > kSampleRows ? image.height / kSampleRows : 1;
    for (std::int32_t y = 0; y < image.height; y += step) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; i += 3) {
            if (few) few = colours.Add(static_cast<std::uint32_t>(row[i]) << 16 | row[i + 1] << 8 | row[i + 2]);
        }
        for (std::size_t i = 3; i < rowBytes; ++i) difference += static_cast<std::uint32_t>(std::abs(row[i] - row[i - 3]));
        for (std::size_t i = 0; i < rowBytes; ++i) ++counts[row[i]];
        bytes += rowBytes > 3 ? rowBytes - 3 : 0;
    }
    if (few) return Look::FewColours;
    if (difference <= kNoisyDifference * bytes) return Look::Smooth;
    return BitsPerByte(counts) > kRandomBits ? Look::Random : Look::Noisy;
}

// The default: zlib's fastest level with the filter that measured smallest for each kind. Few-colour
// palette pictures are the exception: one byte a pixel with long matches, level 6 costs them
// little. Grain leaves short matches, which level 1 finds nearly as well as level 6 at a fraction of
// the time; noise has nothing to find but the byte frequencies, and random bytes not even those.
PngSettings FastSettings(const PngImage& image) {
    const Look look = LookOf(image);
    if (image.kind == PngImage::Kind::Indexed) {
        // Palette indices say nothing about how near colours are: no filter.
        return look == Look::FewColours ? PngSettings{6, Z_DEFAULT_STRATEGY, PngFilter::None}
                                        : PngSettings{1, Z_RLE, PngFilter::None};
    }
    switch (look) {
    case Look::FewColours:
        return {1, Z_DEFAULT_STRATEGY, PngFilter::Sub};
    case Look::Noisy:
        return {1, Z_HUFFMAN_ONLY, PngFilter::None};
    case Look::Random:
        return {0, Z_DEFAULT_STRATEGY, PngFilter::None};  // stored as it is
    case Look::Smooth:
        break;
    }
    // 5-5-5 pictures widened to 8 bits keep 32 values a channel unfiltered, which the byte
    // frequencies code well; any filter spreads them. After the Sub filter a 24-bit gradient is runs
    // of equal bytes, which zlib's run-length matching finds at a fraction of a match search's time.
    return image.storedBits == 16 ? PngSettings{1, Z_DEFAULT_STRATEGY, PngFilter::None}
                                  : PngSettings{1, Z_RLE, PngFilter::Sub};
}

// The smallest files: zlib's highest level, the filter that measured smallest for each kind.
PngSettings SmallSettings(const PngImage& image) {
    if (image.kind == PngImage::Kind::Indexed) return {9, Z_DEFAULT_STRATEGY, PngFilter::None};
    if (image.storedBits == 16) return {9, Z_FILTERED, PngFilter::None};
    return LookOf(image) == Look::FewColours ? PngSettings{9, Z_FILTERED, PngFilter::Adaptive}
                                             : PngSettings{9, Z_FILTERED, PngFilter::Sub};
}

}  // namespace

PngSettings PngSettingsFor(PngCompression compression, const PngImage& image) {
    switch (compression) {
    case PngCompression::Fast:
        return FastSettings(image);
    case PngCompression::Small:
        return SmallSettings(image);
    case PngCompression::Standard:
        break;
    }
    // libpng's defaults: level 6; palette pictures unfiltered, the others with a filter chosen
    // for each row and zlib's strategy for filtered data.
    return image.kind == PngImage::Kind::Indexed ? PngSettings{6, Z_DEFAULT_STRATEGY, PngFilter::None}
                                                 : PngSettings{6, Z_FILTERED, PngFilter::Adaptive};
}

bool PngCompressionNamed(const std::string& name, PngCompression* compression) {
    for (const PngCompression c : {PngCompression::Fast, PngCompression::Standard, PngCompression::Small}) {
        if (name == PngCompressionName(c)) {
            *compression = c;
            return true;
        }
    }
    return false;
}

std::string PngCompressionName(PngCompression compression) {
    switch (compression) {
    case PngCompression::Fast:
        return "fast";
    case PngCompression::Standard:
        return "standard";
    case PngCompression::Small:
        return "small";
    }
    return "?";
}
