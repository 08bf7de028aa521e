// The GdkPixbuf loader module for GP and KMLZ pictures: what every GTK program, GNOME's and Xfce's
// viewers and their thumbnailers open these pictures through. It adapts GdkPixbuf's incremental
// interface to the one entry point (ProbePicture, DecodePicture, PixelExpander) and nothing more.
//
// The decoders take a whole file, so the bytes are gathered as they come. The header is probed on
// what has arrived after every increment; once it reads, size_func hears the picture's size (a
// 0 x 0 answer, as gdk_pixbuf_get_file_info gives, ends the work there) and the pixbuf is made at
// that size, so a picture GdkPixbuf cannot hold fails before the rest of the file is read. The
// picture is decoded when the data ends, then handed over whole: prepared_func, then updated_func
// for the whole area. A header that never reads is reported when the data ends, with the entry
// point's reason.
//
// GdkPixbuf is C: every C++ exception stops at the module's edge and becomes a GError.
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// The entry point first: its platform layer defines TRUE and FALSE as GLib would, and GLib keeps
// definitions it finds.
#include "decoders/DecodePicture.h"
#include "decoders/PixelExpander.h"

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmodule.h>

namespace {

struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// One load, from begin_load to stop_load.
struct Load {
    GdkPixbufModuleSizeFunc sizeFunc = nullptr;
    GdkPixbufModulePreparedFunc preparedFunc = nullptr;
    GdkPixbufModuleUpdatedFunc updatedFunc = nullptr;
    gpointer userData = nullptr;

    std::vector<std::uint8_t> bytes;  // the file so far
    PixbufPtr pixbuf;                 // made once the header has been read
    bool sizeOnly = false;            // size_func asked for 0 x 0: nothing more to do
    bool failed = false;              // an increment failed and gave its error
};

GdkPixbufError ErrorCode(PictureError error) {
    switch (error) {
    case PictureError::NotRecognised:
        return GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
    case PictureError::TooLarge:
    case PictureError::OutOfMemory:
        return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
    case PictureError::Damaged:
    case PictureError::None:
        break;
    }
    return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
}

void SetError(GError** error, GdkPixbufError code, const std::string& message) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message.c_str());
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Runs step, turning whatever it throws into a GError: an allocation that failed (or a size no
// container can hold) is a lack of memory, anything else a failure of the loader.
template <typename Step>
gboolean Guarded(GError** error, Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "there is not enough memory to read the picture");
    } catch (const std::length_error&) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "there is not enough memory to read the picture");
    } catch (const std::exception& e) {
        SetError(error, GDK_PIXBUF_ERROR_FAILED, std::string("the picture could not be read: ") + e.what());
    } catch (...) {
        SetError(error, GDK_PIXBUF_ERROR_FAILED, "the picture could not be read");
    }
    return FALSE;
}

// Reads the header from the bytes so far, once. Until it reads, more data may make it read, so
// only at the end of the data (final) is a header that does not read an error.
gboolean ReadHeader(Load& load, bool final, GError** error) {
    if (load.pixbuf || load.sizeOnly) return TRUE;
    const PictureProbe probe = ProbePicture(load.bytes.data(), load.bytes.size());
    if (probe.error != PictureError::None) {
        if (!final) return TRUE;
        SetError(error, ErrorCode(probe.error), probe.message);
        return FALSE;
    }
    const int width = probe.header.width;
    const int height = probe.header.height;
    if (load.sizeFunc != nullptr) {
        // The loader scales the finished picture to whatever size is asked for.
        int askedWidth = width;
        int askedHeight = height;
        load.sizeFunc(&askedWidth, &askedHeight, load.userData);
        if (askedWidth == 0 || askedHeight == 0) {
            load.sizeOnly = true;
            std::vector<std::uint8_t>().swap(load.bytes);
            return TRUE;
        }
    }
    load.pixbuf.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
    if (!load.pixbuf) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                 "there is not enough memory for a picture of " + SizeText(width, height) + " pixels");
        return FALSE;
    }
    return TRUE;
}

// Decodes the whole file into the pixbuf and hands it over.
gboolean Finish(Load& load, GError** error) {
    if (!ReadHeader(load, true, error)) return FALSE;
    if (load.sizeOnly) return TRUE;

    const DecodedPicture decoded = DecodePicture(load.bytes.data(), load.bytes.size());
    std::vector<std::uint8_t>().swap(load.bytes);
    if (decoded.error != PictureError::None) {
        SetError(error, ErrorCode(decoded.error), decoded.message);
        return FALSE;
    }
    GdkPixbuf* pixbuf = load.pixbuf.get();
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    // The header was read from the same first bytes, so the sizes agree; the rows are written
    // only where the pixbuf has them.
    if (decoded.picture.Width() != width || decoded.picture.Height() != height) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "the picture's size changed while it was read");
        return FALSE;
    }
    PixelExpander(decoded.picture, ExpandedFormat::Rgb)
        .ExpandRows(gdk_pixbuf_get_pixels(pixbuf), static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf)));

    if (load.preparedFunc != nullptr) load.preparedFunc(pixbuf, nullptr, load.userData);
    if (load.updatedFunc != nullptr) load.updatedFunc(pixbuf, 0, 0, width, height, load.userData);
    return TRUE;
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error) {
    Load* load = nullptr;
    Guarded(error, [&] {
        load = new Load;
        load->sizeFunc = sizeFunc;
        load->preparedFunc = preparedFunc;
        load->updatedFunc = updatedFunc;
        load->userData = userData;
        return TRUE;
    });
    return load;
}

gboolean LoadIncrement(gpointer context, const guchar* data, guint size, GError** error) {
    Load& load = *static_cast<Load*>(context);
    if (load.sizeOnly) return TRUE;
    const gboolean done = Guarded(error, [&] {
        load.bytes.insert(load.bytes.end(), data, data + size);
        return ReadHeader(load, false, error);
    });
    if (!done) load.failed = true;
    return done;
}

// Called once for every load, whether it went well or not; frees the load.
gboolean StopLoad(gpointer context, GError** error) {
    const std::unique_ptr<Load> load(static_cast<Load*>(context));
    // A failed increment has given its error already.
    if (load->failed) return FALSE;
    return Guarded(error, [&] { return Finish(*load, error); });
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = BeginLoad;
    module->stop_load = StopLoad;
    module->load_increment = LoadIncrement;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    // "KMLZ" at the start; "GP" followed by the BITMAPINFOHEADER's size (40), any width and height,
    // one plane and 24 bits, so that the two letters alone do not claim a file. In a mask 'z' is a
    // zero byte (the prefix is a C string and cannot hold one) and 'x' any byte.
    static GdkPixbufModulePattern signature[] = {
        {const_cast<char*>("KMLZ"), nullptr, 100},
        {const_cast<char*>("GP(zzzxxxxxxxx\x01z\x18z"), const_cast<char*>("   zzzxxxxxxxx z z"), 100},
        {nullptr, nullptr, 0},
    };
    static const gchar* mimeTypes[] = {"image/x-gpc", "image/x-kmlz", nullptr};
    // KMLZ pictures carry the name .bmp.
    static const gchar* extensions[] = {"gpc", "bmp", nullptr};

    info->name = const_cast<gchar*>("orvane");
    info->signature = signature;
    info->description = const_cast<gchar*>("GP run-length and KMLZ compressed pictures");
    info->mime_types = const_cast<gchar**>(mimeTypes);
    info->extensions = const_cast<gchar**>(extensions);
    // No writer; every load keeps its own state, so loads may run on several threads at once.
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
