// No C++ exception may leave a COM method: the caller may be any language, and an exception
// through its frames is undefined. Every method that may throw (allocations, mostly) runs its body
// through Guarded, which turns an exception into an HRESULT.
#pragma once

#include <windows.h>

#include <new>

template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
