/*
 * Helpers shared by the readers and the packer: reading a pixel's colour whatever the picture's
 * kind, the size check run before packing, widening a narrow channel to 8 bits, and the text used
 * to refuse transparency.
 */
#include "tools/encoders/SourcePicture.h"

#include "tools/encoders/BitmapError.h"

namespace {

// Larger pictures could not be handed to a host by a 32-bit plug-in anyway (at most 2^30 pixel bytes).
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

}  // namespace

std::uint32_t PixelColour(const SourcePicture& picture, std::size_t pixel) {
    // Indexed pixels read their palette entry and other kinds read their own three bytes; the
    // index must be below the palette's entries.
    const std::uint8_t* c = picture.kind == SourcePicture::Kind::Indexed ? picture.palette.data() + 3 * picture.indices[pixel]
                                                                          : picture.rgb.data() + 3 * pixel;
    return static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
}

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        throw BitmapError("the picture has no pixels (width " + std::to_string(width) + ", height " +
                          std::to_string(height) + ")");
    }
    // Each side is bounded before the product is taken, so width x height stays below 2^53 and
    // cannot overflow: 8192 x 8192 (2^26) passes, while 8193 x 8192 is refused.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
        throw BitmapError("the picture is too large to pack (" + std::to_string(width) + " x " +
                          std::to_string(height) + "; at most " + std::to_string(kMaxPixels) + " pixels)");
    }
}

std::uint8_t WidenChannel(std::uint32_t value, int bits) {
    std::uint32_t wide = 0;
    // Repeats value until at least 8 bits are filled, then drops the surplus low bits; value must
    // fit in bits bits. For 5-bit 22, 10 bits are filled and the shift is (5 - 3) % 5 = 2, giving
    // 22 << 3 | 22 >> 2 = 181; 8-bit values shift by 0.
    for (int filled = 0; filled < 8; filled += bits) wide = wide << bits | value;
    return static_cast<std::uint8_t>(wide >> ((bits - 8 % bits) % bits));
}

std::string TransparencyReason(std::int64_t x, std::int64_t y) {
    return "the picture is transparent (pixel " + std::to_string(x) + ", " + std::to_string(y) +
           " from the top left is not fully opaque); neither GP nor KMLZ holds transparency";
}
