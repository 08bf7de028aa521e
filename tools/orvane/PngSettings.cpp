#include "tools/orvane/PngSettings.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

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

// Calls visit(row, above) for rows spread over an RGB picture's height: kSampleRows of them, or all
// of a lower picture; above is the row before, or null for the top row.
template <class Visit>
void ForSampledRows(const PngImage& image, Visit visit) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    const std::int32_t step = image.height > kSampleRows ? image.height / kSampleRows : 1;
    for (std::int32_t y = 0; y < image.height; y += step) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        visit(row, y > 0 ? row - rowBytes : nullptr);
    }
}

Look LookOf(const PngImage& image) {
    if (image.kind == PngImage::Kind::Indexed) {
        return image.palette.size() / 3 <= kFewColours ? Look::FewColours : Look::Smooth;
    }
    ColourCount colours;
    bool few = true;
    std::uint64_t difference = 0, bytes = 0;
    std::array<std::uint64_t, 256> counts{};
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    ForSampledRows(image, [&](const std::uint8_t* row, const std::uint8_t*) {
        for (std::size_t i = 0; i < rowBytes; i += 3) {
            if (few) few = colours.Add(static_cast<std::uint32_t>(row[i]) << 16 | row[i + 1] << 8 | row[i + 2]);
        }
        for (std::size_t i = 3; i < rowBytes; ++i) difference += static_cast<std::uint32_t>(std::abs(row[i] - row[i - 3]));
        for (std::size_t i = 0; i < rowBytes; ++i) ++counts[row[i]];
        bytes += rowBytes > 3 ? rowBytes - 3 : 0;
    });
    if (few) return Look::FewColours;
    if (difference <= kNoisyDifference * bytes) return Look::Smooth;
    return BitsPerByte(counts) > kRandomBits ? Look::Random : Look::Noisy;
}

// The PNG filter of one byte, given the bytes to its left (a), above (b) and above left (c).
std::uint8_t Filtered(PngFilter filter, std::uint8_t x, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    switch (filter) {
    case PngFilter::Sub:
        return static_cast<std::uint8_t>(x - a);
    case PngFilter::Up:
        return static_cast<std::uint8_t>(x - b);
    case PngFilter::Paeth: {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return static_cast<std::uint8_t>(x - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
    }
    default:
        return x;
    }
}

// The one filter for the whole picture under which a sample of it deflates smallest: four bands of
// four rows spread over its height, filtered each way and compressed at zlib's fastest level. What
// deflate finds in a drawing (runs, repeated patterns, rows like the one above) no sum over the
// filtered bytes foretells, and a few rows of trial cost a fraction of the picture's compression.
PngFilter SmallestFilter(const PngImage& image) {
    constexpr std::int32_t kBands = 4, kBandRows = 4;
    const PngFilter filters[] = {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Paeth};
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    if (image.height < 2 || rowBytes == 0) return PngFilter::None;
    std::vector<std::uint8_t> filtered, packed;
    PngFilter best = PngFilter::None;
    uLongf smallest = 0;
    for (const PngFilter filter : filters) {
        filtered.clear();
        for (std::int32_t band = 0; band < kBands; ++band) {
            // Each band starts below the top row, so every row of it has one above.
            const std::int32_t first = 1 + band * (image.height - 1) / kBands;
            for (std::int32_t y = first; y < first + kBandRows && y < image.height; ++y) {
                const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
                const std::uint8_t* above = row - rowBytes;
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    filtered.push_back(Filtered(filter, row[i], i >= 3 ? row[i - 3] : 0, above[i], i >= 3 ? above[i - 3] : 0));
                }
            }
        }
        packed.resize(compressBound(static_cast<uLong>(filtered.size())));
        uLongf size = static_cast<uLongf>(packed.size());
        if (compress2(packed.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 1) != Z_OK) continue;
        if (smallest == 0 || size < smallest) {
            smallest = size;
            best = filter;
        }
    }
    return best;
}

// The default: zlib's fastest level with the filter that measured smallest for each kind, but for
// pictures of few colours. Grain leaves short matches, which level 1 finds nearly as well as level 6
// at a fraction of the time; noise has nothing to find but the byte frequencies, and random bytes
// not even those. Drawings, pixel art and dithered pictures are quick to compress at level 6 (their
// matches are long) and twice the bytes and more at level 1: they keep level 6, palette ones
// unfiltered as before, RGB ones with the one filter that suits their sampled rows best instead of
// a choice for every row, which is what costs libpng's default its time on them.
PngSettings FastSettings(const PngImage& image) {
    const Look look = LookOf(image);
    if (image.kind == PngImage::Kind::Indexed) {
        // Palette indices say nothing about how near colours are: no filter.
        return look == Look::FewColours ? PngSettings{6, Z_DEFAULT_STRATEGY, PngFilter::None}
                                        : PngSettings{1, Z_RLE, PngFilter::None};
    }
    switch (look) {
    case Look::FewColours:
        return {6, Z_DEFAULT_STRATEGY, SmallestFilter(image)};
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
