/*
 * Serves a byte buffer as a read-only COM stream whose Read can be made to return short chunks or
 * fail, so tests can see how a decoder copes. Read and Seek share one position, which may move
 * past the end. Write and SetSize refuse, and the object deletes itself when Release brings its
 * count to zero.
 */
#include "tests/wic/TestStream.h"

#include <algorithm>
#include <cstring>

TestStream* TestStream::Create(Bytes bytes, ULONGLONG position, Behaviour behaviour) {
    return new TestStream(std::move(bytes), position, behaviour);
}

HRESULT TestStream::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TestStream::Release() {
    const ULONG left = --references;
    // The count is atomic, so when two threads release at once exactly one of them sees zero and
    // deletes.
    if (left == 0) delete this;
    return left;
}

HRESULT TestStream::Read(void* out, ULONG asked, ULONG* read) {
    const ULONGLONG available = position < bytes.size() ? bytes.size() - position : 0;
    const ULONG given = static_cast<ULONG>(std::min<ULONGLONG>({asked, available, behaviour.chunk}));
    if (read != nullptr) *read = 0;
    // *read was zeroed first, so a failed Read reports no bytes and leaves the position where it
    // was; with failFrom 100, a 10-byte read at 95 fails while one at 90 succeeds.
    if (position + given > behaviour.failFrom) return STG_E_READFAULT;
    std::memcpy(out, bytes.data() + position, given);
    position += given;
    if (read != nullptr) *read = given;
    // S_FALSE only when the end of the bytes cut the read short: 10 bytes, position 8 and 4 asked
    // give 2 bytes and S_FALSE, while a chunk of 3 cut from plenty gives S_OK.
    return given < asked && given == available ? S_FALSE : S_OK;
}

HRESULT TestStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* moved) {
    LONGLONG base = 0;
    if (origin == STREAM_SEEK_CUR) base = static_cast<LONGLONG>(position);
    if (origin == STREAM_SEEK_END) base = static_cast<LONGLONG>(bytes.size());
    if (base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
    position = static_cast<ULONGLONG>(base + move.QuadPart);
    if (moved != nullptr) moved->QuadPart = position;
    return S_OK;
}

HRESULT TestStream::Stat(STATSTG* stat, DWORD) {
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes.size();
    return S_OK;
}
