// The reference count of a COM object of ours: the object deletes itself at its last Release, and
// counts as in use for DllCanUnloadNow while it lives. Counting is atomic, so references may be
// taken and dropped on any thread.
#pragma once

#include <windows.h>

#include <atomic>

#include "wic/ModuleLife.h"

template <typename Interface>
class ComObject : public Interface {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }

    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() { ModuleObjectCreated(); }
    virtual ~ComObject() { ModuleObjectDestroyed(); }

    // QueryInterface's common part: hands out this object as the asked-for interface, or clears
    // *object and says E_NOINTERFACE.
    HRESULT Hand(void* self, void** object) {
        if (self == nullptr) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = self;
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> references{1};
};
