/*
 * Loads a plug-in library and binds its five ANSI exports into a function table, failing at the
 * first missing one, then binds the five Unicode exports only as a complete set. Three small
 * functions hide the platform's loader, so Load and the destructor read the same on Windows and
 * elsewhere. The PluginLibrary object owns the module and closes it when destroyed, so the table's
 * pointers must not be called after that.
 */
#include "tools/PluginLibrary.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
void* OpenModule(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryA(path.c_str());
    // GetLastError is read at once, before anything else can change it.
    if (module == nullptr) *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
}
void* FindSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
#else
void* OpenModule(const std::string& path, std::string* error) {
    // RTLD_NOW resolves all of the library's symbols here, so an unresolved one fails the load
    // rather than a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) *error = "cannot load " + path + ": " + dlerror();
    return module;
}
void* FindSymbol(void* module, const char* name) { return dlsym(module, name); }
void CloseModule(void* module) { dlclose(module); }
#endif

// Leaves the slot untouched when the export is missing, and writes *error only in that case.
template <class Function>
bool Bind(void* module, const char* name, Function* slot, std::string* error) {
    void* symbol = FindSymbol(module, name);
    if (symbol == nullptr) {
        *error = std::string("the library has no export ") + name;
        return false;
    }
    *slot = reinterpret_cast<Function>(symbol);
    return true;
}

// The Unicode twins, all five or none, as a host that prefers them decides.
void BindUnicodeTwins(void* module, PluginApi& api) {
    std::string ignored;
    // The twins are bound into a scratch table first, so a library that has only some of them
    // leaves all five null in api.
    PluginApi twins{};
    if (Bind(module, "GetPluginInfoW", &twins.GetPluginInfoW, &ignored) &&
        Bind(module, "IsSupportedW", &twins.IsSupportedW, &ignored) &&
        Bind(module, "GetPictureInfoW", &twins.GetPictureInfoW, &ignored) &&
        Bind(module, "GetPictureW", &twins.GetPictureW, &ignored) &&
        Bind(module, "GetPreviewW", &twins.GetPreviewW, &ignored)) {
        api.GetPluginInfoW = twins.GetPluginInfoW;
        api.IsSupportedW = twins.IsSupportedW;
        api.GetPictureInfoW = twins.GetPictureInfoW;
        api.GetPictureW = twins.GetPictureW;
        api.GetPreviewW = twins.GetPreviewW;
    }
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    void* module = OpenModule(path, error);
    if (module == nullptr) return nullptr;
    // The object owns the module before binding starts, so each failing return below closes the
    // module through the destructor.
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(module));
    PluginApi& api = library->api;
    // The || chain stops at the first missing export, and that export's name is the one left in
    // *error.
    if (!Bind(module, "GetPluginInfo", &api.GetPluginInfo, error) ||
        !Bind(module, "IsSupported", &api.IsSupported, error) ||
        !Bind(module, "GetPictureInfo", &api.GetPictureInfo, error) ||
        !Bind(module, "GetPicture", &api.GetPicture, error) ||
        !Bind(module, "GetPreview", &api.GetPreview, error)) {
        return nullptr;
    }
    BindUnicodeTwins(module, api);
    return library;
}

PluginLibrary::~PluginLibrary() { CloseModule(module); }
