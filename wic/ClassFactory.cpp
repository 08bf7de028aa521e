#include "wic/ClassFactory.h"

#include <new>

#include "wic/BitmapDecoder.h"
#include "wic/ComObject.h"

namespace {

// A newly made object (one reference, or nullptr when memory ran out) handed out as the interface
// asked for; the maker's own reference is dropped either way.
HRESULT HandOver(IUnknown* created, REFIID iid, void** object) {
    if (created == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = created->QueryInterface(iid, object);
    created->Release();
    return result;
}

// Makes decoders of one format. Each class object keeps the DLL in use while a program holds it.
class ClassFactory final : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(const CodecFormat& format) : format(format) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        const bool ours = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory);
        return Hand(ours ? static_cast<IClassFactory*>(this) : nullptr, object);
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return HandOver(CreateBitmapDecoder(format), iid, object);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        LockModule(lock != FALSE);
        return S_OK;
    }

private:
    const CodecFormat& format;
};

}  // namespace

HRESULT GetClassObject(REFCLSID decoder, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const CodecFormat* format = FindCodecFormat(decoder);
    if (format == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return HandOver(new (std::nothrow) ClassFactory(*format), iid, object);
}
