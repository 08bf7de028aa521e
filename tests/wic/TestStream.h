// An IStream over bytes that behaves as streams may: it gives at most `chunk` bytes a Read, ends
// with S_FALSE, and can be made to fail its reads past a point.
#pragma once

#include <objidl.h>

#include <atomic>

#include "tests/support/Fixtures.h"

class TestStream : public IStream {
public:
    struct Behaviour {
        ULONG chunk = 0xFFFFFFFF;     // the most bytes one Read gives
        ULONGLONG failFrom = ~0ull;   // a Read that would go past this offset fails with STG_E_READFAULT
    };

    // A new stream with one reference, at `position`.
    static TestStream* Create(Bytes bytes, ULONGLONG position, Behaviour behaviour);

    ULONGLONG Position() const { return position; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Read(void* out, ULONG asked, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* moved) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    TestStream(Bytes bytes, ULONGLONG position, Behaviour behaviour)
        : bytes(std::move(bytes)), position(position), behaviour(behaviour) {}
    virtual ~TestStream() = default;

    std::atomic<ULONG> references{1};
    Bytes bytes;
    ULONGLONG position;
    Behaviour behaviour;
};
