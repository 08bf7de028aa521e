// The four exports of an in-process COM server, which regsvr32 and COM call. Each is stdcall on
// x86 and named without decoration by orvane-wic.def.
#include <windows.h>

#include <string>

#include "wic/ClassFactory.h"
#include "wic/ComBoundary.h"
#include "wic/ModuleLife.h"
#include "wic/Registration.h"

// This DLL's own module: its path goes into the registry.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The full path of this DLL, however long.
std::wstring ServerPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path.data(),
                                                static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) { return GetClassObject(clsid, iid, object); }

STDAPI DllCanUnloadNow() { return ModuleInUse() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
    return Guarded([] {
        const std::wstring path = ServerPath();
        if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
        return RegisterCodec(path.c_str());
    });
}

STDAPI DllUnregisterServer() {
    return Guarded([] { return UnregisterCodec(); });
}
