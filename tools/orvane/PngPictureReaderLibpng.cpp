// The PNG reader on libpng: palette pictures are read as their indices, everything else expanded
// by libpng to RGBA at 16 bits a channel.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "tools/encoders/BitmapError.h"
#include "tools/encoders/PngPixels.h"
#include "tools/orvane/LibpngSideLimit.h"
#include "tools/orvane/PngPictureReader.h"

namespace {

// The file being read and the first error libpng reported.
struct Source {
    const Bytes* file = nullptr;
    // Read position: the bytes handed to libpng so far, never more than the file's size.
    std::size_t at = 0;
    // Zero-filled, and KeepError copies at most 199 characters, so the message always stays
    // nul-terminated.
    char error[200] = {};
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing with the bytes left rather than at + length cannot overflow, and a short file
    // becomes a libpng error.
    if (length > source->file->size() - source->at) png_error(png, "the file ends early");
    std::memcpy(data, source->file->data() + source->at, length);
    source->at += length;
}

// The error handler: it stores the message and jumps back to the setjmp in ReadHeader or ReadRows,
// which then return false.
void KeepError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::strncpy(source->error, message, sizeof source->error - 1);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read.
void IgnoreWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    int bitDepth = 0;
    // Bytes per row after the transforms, used to size the row buffer.
    png_size_t rowBytes = 0;
};

// Reads the chunks before the pixels and sets the transforms; plain data only in this frame, as
// libpng leaves it by a long jump.
bool ReadHeader(png_structp png, png_infop info, Header* header) {
    // setjmp returns nonzero when KeepError jumps back, so any libpng error below ends here with
    // false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->colourType = png_get_color_type(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    if (header->colourType == PNG_COLOR_TYPE_PALETTE) {
        // Indices below 8 bits are unpacked to one byte each, giving one byte a pixel.
        png_set_packing(png);
    } else {
        png_set_expand(png);  // low-depth grey to 8 bits, tRNS to alpha
        png_set_gray_to_rgb(png);
        // With the filler below, every non-palette pixel becomes 8 bytes: red, green, blue and
        // alpha at 16 bits each, high byte first.
        png_set_expand_16(png);
        // The 0xFFFF alpha is added only where the picture has no alpha of its own, including any
        // alpha made from tRNS.
        png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    }
    // Makes png_read_image assemble the interlaced passes into full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // png_read_end reads the chunks after the pixels, and its errors fail the read too.
    png_read_end(png, nullptr);
    (void)info;
    return true;
}

// A palette picture's PLTE and its pixels' colours, the tRNS alpha of each entry applied.
void ExpandPalette(png_structp png, png_infop info, const Bytes& rows, PngPixels& out) {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) == 0 || count <= 0) throw BitmapError("the PNG palette picture has no palette");
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    // Without tRNS alphas stays null and every entry is opaque; entries past alphaCount are opaque
    // as well.
    png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    for (int e = 0; e < count; ++e) out.palette.insert(out.palette.end(), {entries[e].red, entries[e].green, entries[e].blue});
    out.indices = rows;
    out.rgba.resize(rows.size() * 4);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int e = rows[i];
        if (e >= count) {
            // Needs out.width, which ReadPngPicture sets first: in a 10-pixel-wide picture, byte
            // 23 is pixel 3, 2.
            throw BitmapError("pixel " + std::to_string(i % out.width) + ", " + std::to_string(i / out.width) +
                              " uses entry " + std::to_string(e) + " of a " + std::to_string(count) + "-entry palette");
        }
        const std::uint8_t alpha = alphas != nullptr && e < alphaCount ? alphas[e] : 255;
        // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 128 becomes 32896.
        out.rgba[4 * i] = static_cast<std::uint16_t>(entries[e].red * 257);
        out.rgba[4 * i + 1] = static_cast<std::uint16_t>(entries[e].green * 257);
        out.rgba[4 * i + 2] = static_cast<std::uint16_t>(entries[e].blue * 257);
        out.rgba[4 * i + 3] = static_cast<std::uint16_t>(alpha * 257);
    }
}

// Big-endian 16-bit samples as numbers.
void TakeSamples(const Bytes& rows, PngPixels& out) {
    // Two bytes a sample: a 3-pixel row of 24 bytes gives 12 samples.
    out.rgba.resize(rows.size() / 2);
    for (std::size_t i = 0; i < out.rgba.size(); ++i) {
        // The high byte comes first, so the bytes 0x12 0x34 give 0x1234.
        out.rgba[i] = static_cast<std::uint16_t>(rows[2 * i] << 8 | rows[2 * i + 1]);
    }
}

// Owns libpng's read structures.
class PngReadStruct {
public:
    // The Source is both the error pointer and the read state, so KeepError and ReadFromMemory
    // reach the same object.
    explicit PngReadStruct(Source* source)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, source, KeepError, IgnoreWarning)),
          info(png != nullptr ? png_create_info_struct(png) : nullptr) {
        // A null png also leaves info null, so this one check covers both.
        if (info == nullptr) throw BitmapError("libpng could not start");
        UsePngsOwnSideLimit(png);  // CheckPictureSize follows once the header is read
        png_set_read_fn(png, source, ReadFromMemory);
    }
    ~PngReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
    // Copies are refused so that the structures are destroyed only once.
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp png;
    png_infop info;
};

}  // namespace

SourcePicture ReadPngPicture(const Bytes& file) {
    Source source;
    source.file = &file;
    PngReadStruct read(&source);
    Header header;
    if (!ReadHeader(read.png, read.info, &header)) throw BitmapError(std::string("broken PNG file: ") + source.error);
    // The size is checked before any buffer is allocated from it.
    CheckPictureSize(header.width, header.height);
    const bool palette = header.colourType == PNG_COLOR_TYPE_PALETTE;
    const std::size_t pixelBytes = palette ? 1 : 8;
    // Guards the transforms: 1 byte a pixel for palettes and 8 for RGBA; any other row size would
    // misread the rows.
    if (header.rowBytes != header.width * pixelBytes) throw BitmapError("libpng gave rows of an unexpected size");
    // A 100 x 50 RGBA picture needs 800 x 50 = 40000 bytes, held in one buffer that the row
    // pointers below divide.
    Bytes rows(header.rowBytes * header.height);
    std::vector<png_bytep> rowPointers(header.height);
    for (std::size_t y = 0; y < rowPointers.size(); ++y) rowPointers[y] = rows.data() + y * header.rowBytes;
    if (!ReadRows(read.png, read.info, rowPointers.data())) throw BitmapError(std::string("broken PNG file: ") + source.error);

    PngPixels pixels;
    pixels.width = static_cast<std::int32_t>(header.width);
    pixels.height = static_cast<std::int32_t>(header.height);
    // The colour type and bit depth were read before the transforms, so they describe what the
    // file holds.
    pixels.colourType = header.colourType;
    pixels.bitDepth = header.bitDepth;
    if (palette) {
        ExpandPalette(read.png, read.info, rows, pixels);
    } else {
        TakeSamples(rows, pixels);
    }
    return PictureFromPngPixels(pixels);
}
