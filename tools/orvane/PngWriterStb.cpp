// The PNG writer of the Windows builds, with the settings table's choices: palette pictures through
// the system's imaging component (with the table's row filter; its zlib settings are its own),
// everything else (and palette pictures where that component fails, as RGB: the same colours) with
// stb's image writer, its row filter forced to the table's and its compression done by zlib at the
// table's level and strategy.
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

#include "tools/orvane/PngWriter.h"
#include "tools/orvane/UprightImage.h"
#include "tools/orvane/WicPaletteWriter.h"

namespace {

// What the compression hook needs of the picture this thread is writing: stb hands it only a
// quality number of its own.
struct HookState {
    const PngSettings* settings = nullptr;
    std::shared_lock<std::shared_mutex>* filterHold = nullptr;
};
thread_local HookState hook;

unsigned char* CompressWithZlib(unsigned char* data, int size, int* compressedSize, int /* stb's quality */);

}  // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS CompressWithZlib
#define STBIW_CRC32(buffer, length) static_cast<unsigned int>(crc32(0, (buffer), static_cast<uInt>(length)))
#include "stb_image_write.h"

namespace {

// stb reads the row filter from a global variable when a write starts, and has filtered every row
// by the time it compresses. Writes that want the filter it holds share it until then; a write that
// wants another waits until no write is filtering, and changes it.
std::shared_mutex filterLock;

unsigned char* CompressWithZlib(unsigned char* data, int size, int* compressedSize, int) {
    if (hook.filterHold != nullptr) hook.filterHold->unlock();
    hook.filterHold = nullptr;
    z_stream z{};
    if (deflateInit2(&z, hook.settings->level, Z_DEFLATED, 15, 8, hook.settings->strategy) != Z_OK) return nullptr;
    const uLong bound = deflateBound(&z, static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(STBIW_MALLOC(bound));
    int result = Z_MEM_ERROR;
    if (out != nullptr) {
        z.next_in = data;
        z.avail_in = static_cast<uInt>(size);
        z.next_out = out;
        z.avail_out = static_cast<uInt>(bound);
        result = deflate(&z, Z_FINISH);
    }
    deflateEnd(&z);
    if (result != Z_STREAM_END) {
        STBIW_FREE(out);
        return nullptr;
    }
    *compressedSize = static_cast<int>(bound - z.avail_out);
    return out;
}

int StbFilter(PngFilter filter) {
    switch (filter) {
    case PngFilter::None:
        return 0;
    case PngFilter::Sub:
        return 1;
    case PngFilter::Up:
        return 2;
    case PngFilter::Average:
        return 3;
    case PngFilter::Paeth:
        return 4;
    case PngFilter::Adaptive:
        break;
    }
    return -1;  // stb's choice for each row
}

std::vector<std::uint8_t> EncodeRgbWithStb(const PngImage& rgb, const PngSettings& settings) {
    const int filter = StbFilter(settings.filter);
    std::shared_lock<std::shared_mutex> hold(filterLock);
    while (stbi_write_force_png_filter != filter) {
        hold.unlock();
        {
            const std::unique_lock<std::shared_mutex> only(filterLock);
            stbi_write_force_png_filter = filter;
        }
        hold.lock();
    }
    hook.settings = &settings;
    hook.filterHold = &hold;
    // stb's C code throws nothing: the hook is reset before anything here can.
    int length = 0;
    unsigned char* const png = stbi_write_png_to_mem(rgb.pixels.data(), rgb.width * 3, rgb.width, rgb.height, 3, &length);
    hook = HookState{};
    if (png == nullptr) throw std::runtime_error("the PNG writer could not write the picture");
    const std::unique_ptr<unsigned char, void (*)(void*)> owned(png, std::free);  // stb's memory: STBIW_FREE
    return std::vector<std::uint8_t>(png, png + length);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const PngImage& image, const PngSettings& settings) {
    std::vector<std::uint8_t> palettePng;
    if (EncodePalettePngWithWic(image, settings, &palettePng)) return palettePng;
    return EncodeRgbWithStb(image.kind == PngImage::Kind::Indexed ? ExpandPalette(image) : image, settings);
}
