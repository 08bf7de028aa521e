/*
 * Gives the suites one PluginApi table, built on the first call. On Windows it loads the module
 * named by ORVANE_PLUGIN, or else the one that matches the process's pointer width, and aborts
 * with the loader's message when that fails. Otherwise it points straight at the exports linked
 * into the test.
 */
#include "tests/host/PluginUnderTest.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include "plugin/Exports.h"
#endif

const PluginApi& Plugin() {
#ifdef _WIN32
    static const PluginApi api = [] {
        const char* override = std::getenv("ORVANE_PLUGIN");
        const std::string path = override != nullptr ? override : sizeof(void*) == 8 ? "orvane01.sph" : "orvane01.spi";
        std::string error;
        // The library is static, so the loaded module lives as long as the table whose function
        // pointers come from it.
        static std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(path, &error);
        if (!library) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return library->Api();
    }();
#else
    static const PluginApi api{GetPluginInfo,  IsSupported,  GetPictureInfo,  GetPicture,  GetPreview,
                               GetPluginInfoW, IsSupportedW, GetPictureInfoW, GetPictureW, GetPreviewW};
#endif
    return api;
}
