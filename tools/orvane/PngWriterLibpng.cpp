// The PNG writer on libpng.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>

#include "tools/orvane/LibpngSideLimit.h"
#include "tools/orvane/PngWriter.h"

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

int FilterMask(PngFilter filter) {
    switch (filter) {
    case PngFilter::None:
        return PNG_FILTER_NONE;
    case PngFilter::Sub:
        return PNG_FILTER_SUB;
    case PngFilter::Up:
        return PNG_FILTER_UP;
    case PngFilter::Average:
        return PNG_FILTER_AVG;
    case PngFilter::Paeth:
        return PNG_FILTER_PAETH;
    case PngFilter::Adaptive:
        break;
    }
    return PNG_ALL_FILTERS;
}

// Everything that libpng can long-jump out of, with plain data only in this frame.
bool WriteImage(png_structp png, png_infop info, const PngImage& image, const PngSettings& settings, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    UsePngsOwnSideLimit(png);
    png_set_compression_level(png, settings.level);
    png_set_compression_strategy(png, settings.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterMask(settings.filter));
    const bool indexed = image.kind == PngImage::Kind::Indexed;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(image.palette.data()),
                     static_cast<int>(image.palette.size() / 3));
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const PngImage& image, const PngSettings& settings) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) throw std::runtime_error("libpng could not start");
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * (image.kind == PngImage::Kind::Rgb ? 3 : 1);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(image.pixels.data() + y * rowBytes);
    // Room for the whole file at once (up to 64 MB, beyond which it grows as it must): a little more
    // than the rows as they are, which is what incompressible rows come to. Pages of it that the
    // file does not reach are never touched.
    const std::size_t rawBytes = rows.size() * (rowBytes + 1);
    out.reserve(std::min<std::size_t>(rawBytes + rawBytes / 128 + 4096, std::size_t{64} << 20));
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    const bool ok = info != nullptr && WriteImage(png, info, image, settings, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("libpng could not write the picture");
    return out;
}
