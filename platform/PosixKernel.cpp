// The native stand-in for KERNEL32: files over POSIX descriptors, local memory over the C heap,
// with the test seams of PlatformSeams.h.
#include "platform/PosixKernel.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ObjectHeap.h"
#include "platform/PlatformSeams.h"

namespace {

// The seams' bookkeeping. It lives here and not in the plug-in, which keeps no state of its own.
// Hosts may call the plug-in from several threads at once, so every count is atomic.
struct SeamState {
    // One slot per seams::Call value, indexed by its number: how many times each call has been
    // entered, the call number planned to fail (0 for none), and how many planned failures have
    // happened.
    std::atomic<long> calls[static_cast<int>(seams::Call::Count)] = {};
    std::atomic<long> failAt[static_cast<int>(seams::Call::Count)] = {};
    std::atomic<long> failures[static_cast<int>(seams::Call::Count)] = {};
    // A second count shared by the six calls IsFallible names, so a test can fail the nth of any
    // of them without knowing which comes next.
    std::atomic<long> fallibleCalls{0};
    std::atomic<long> fallibleFailAt{0};
    // 0 sets no limit; otherwise LocalAlloc refuses any block larger than this many bytes.
    std::atomic<std::size_t> localAllocLimit{0};
    // -1 leaves new blocks as malloc gives them; 0 to 255 fills every block not asked to be zeroed
    // with that byte.
    std::atomic<int> localAllocFill{-1};
    // These four live counts follow real allocations and handles, so Reset leaves them alone.
    std::atomic<long> liveLocalBlocks{0};
    std::atomic<long> liveObjects{0};
    std::atomic<long> openHandles{0};
    std::atomic<std::size_t> liveObjectBytes{0};
    // The highest value liveObjectBytes has reached since the last Reset.
    std::atomic<std::size_t> peakObjectBytes{0};
};

// A function-local static is built on the first call, so the counts exist however early in static
// initialisation a seam is used.
SeamState& State() {
    static SeamState state;
    return state;
}

// Each thread keeps its own last error, so one thread's call cannot change what GetLastError
// answers on another.
thread_local DWORD lastError = ERROR_SUCCESS;

// Only these six calls act on a planned failure; the rest still pass through Enter to be counted,
// but ignore its answer.
bool IsFallible(seams::Call call) {
    switch (call) {
    case seams::Call::CreateFile:
    case seams::Call::ReadFile:
    case seams::Call::WriteFile:
    case seams::Call::SetFilePointer:
    case seams::Call::LocalAlloc:
    case seams::Call::ObjectAlloc:
        return true;
    default:
        return false;
    }
}

// Counts the call and answers whether it is the one planned to fail.
bool Enter(seams::Call call) {
    SeamState& s = State();
    const int index = static_cast<int>(call);
    // Example: after FailNth(ReadFile, 2) with 5 reads made, failAt is 7, so the count of this
    // read reaching 7 makes it fail; later reads pass again because nth never returns to 7.
    const long nth = ++s.calls[index];
    bool fail = s.failAt[index] > 0 && nth == s.failAt[index];
    if (IsFallible(call)) {
        const long any = ++s.fallibleCalls;
        fail = fail || (s.fallibleFailAt > 0 && any == s.fallibleFailAt);
    }
    if (fail) ++s.failures[index];
    return fail;
}

// open(2) and read(2). The WebAssembly build has no file system (its module imports nothing): no
// file opens there, and no descriptor is read.
int OpenDescriptor(const char* name, int flags) {
#ifdef __wasi__
    (void)name, (void)flags;
    // Without a file system every open reports ENOENT, which CreateFileA turns into
    // ERROR_FILE_NOT_FOUND.
    errno = ENOENT;
    return -1;
#else
    return ::open(name, flags, 0644);
#endif
}

ssize_t ReadDescriptor(int descriptor, void* buffer, std::size_t count) {
#ifdef __wasi__
    (void)descriptor, (void)buffer, (void)count;
    errno = EBADF;
    return -1;
#else
    return ::read(descriptor, buffer, count);
#endif
}

// A HANDLE made here holds the descriptor number itself, not a pointer.
int Descriptor(HANDLE handle) { return static_cast<int>(reinterpret_cast<LONG_PTR>(handle)); }

// INVALID_HANDLE_VALUE and any value that gives a negative descriptor are refused before a system
// call sees them.
bool IsValid(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && Descriptor(handle) >= 0; }

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        // Any errno not listed becomes ERROR_GEN_FAILURE.
        return ERROR_GEN_FAILURE;
    }
}

// Local blocks carry their size in front, so that LocalSize answers as on Windows.
struct alignas(std::max_align_t) LocalHeader {
    // alignas(std::max_align_t) makes the header a whole alignment unit, so the block that follows
    // it suits any type.
    SIZE_T size;
};

// Heap objects carry theirs too, so that the bytes alive can be counted when they are freed.
struct alignas(std::max_align_t) ObjectHeader {
    std::size_t size;
};

// The UTF-8 spelling of a UTF-16 name; false for a name that is not valid UTF-16 (a lone
// surrogate), which no file can have.
bool Utf8Of(LPCWSTR name, std::string* out) {
    // The result is appended to out, which is left as it was up to the failing unit when false is
    // returned.
    for (std::size_t i = 0; name[i] != 0; ++i) {
        std::uint32_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate at the end of the name reads the terminator here, 0, which is below
            // 0xDC00 and so refused.
            const std::uint32_t low = name[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, then written as
            // four bytes below.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | c >> 6));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | c >> 12));
            out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | c >> 18));
            out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Moves the file position by a signed 64-bit distance; the new position, or -1 with lastError set
// when the move is refused (the position then stays where it was).
long long MoveFilePointer(HANDLE file, long long distance, DWORD moveMethod) {
    if (Enter(seams::Call::SetFilePointer)) {
        lastError = ERROR_GEN_FAILURE;
        return -1;
    }
    if (!IsValid(file)) {
        lastError = ERROR_INVALID_HANDLE;
        return -1;
    }
    const int fd = Descriptor(file);
    // The current position is taken first so a bad descriptor fails here, before anything moves.
    const long long before = ::lseek(fd, 0, SEEK_CUR);
    long long base = 0;
    if (moveMethod == FILE_CURRENT) {
        base = before;
    } else if (moveMethod == FILE_END) {
        struct stat info;
        // FILE_END measures from the file's size; a failed fstat gives -1 and is reported below.
        base = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    } else if (moveMethod != FILE_BEGIN) {
        lastError = ERROR_INVALID_PARAMETER;
        return -1;
    }
    if (base < 0 || before < 0) {
        // errno still holds what the failed lseek or fstat set.
        lastError = ErrorFromErrno(errno);
        return -1;
    }
    const long long target = base + distance;
    // Example: at position 10, FILE_CURRENT with -20 gives -10, refused with no seek made, so the
    // position stays at 10.
    if (target < 0) {
        lastError = ERROR_NEGATIVE_SEEK;
        return -1;
    }
    if (::lseek(fd, target, SEEK_SET) < 0) {
        lastError = ErrorFromErrno(errno);
        return -1;
    }
    // Success sets ERROR_SUCCESS, which lets a SetFilePointer caller tell a real position from
    // INVALID_SET_FILE_POINTER.
    lastError = ERROR_SUCCESS;
    return target;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
    // The planned failure comes before any check, so it fails even a call that would have been
    // refused anyway.
    if (Enter(seams::Call::CreateFile)) {
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    if (fileName == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    const bool reads = (desiredAccess & GENERIC_READ) != 0;
    const bool writes = (desiredAccess & GENERIC_WRITE) != 0;
    // Asking for neither read nor write access opens the file for reading.
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    // The mode 0644 is used only when O_CREAT creates the file; O_CLOEXEC keeps the descriptor
    // from passing to a program this process execs.
    const int fd = OpenDescriptor(fileName, flags | O_CLOEXEC);
    if (fd < 0) {
        lastError = ErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens no directory as a file.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    // Only handles that opened successfully are counted, and CloseHandle takes them off again.
    ++State().openHandles;
    lastError = ERROR_SUCCESS;
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(fd));
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    std::string utf8;
    if (fileName != nullptr && !Utf8Of(fileName, &utf8)) {
        // An unusable name still counts as one CreateFile call, so call counts are the same
        // whatever the name.
        Enter(seams::Call::CreateFile);
        lastError = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    // A null name reaches CreateFileA as null and is refused there with ERROR_INVALID_PARAMETER.
    return CreateFileA(fileName != nullptr ? utf8.c_str() : nullptr, desiredAccess, shareMode,
                       securityAttributes, creationDisposition, flagsAndAttributes, templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
    // The count is zeroed first, so every failure path reports 0 unless some bytes were read.
    if (bytesRead != nullptr) *bytesRead = 0;
    if (Enter(seams::Call::ReadFile)) {
        lastError = ERROR_GEN_FAILURE;
        return FALSE;
    }
    if (!IsValid(file)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // A synchronous read of a file delivers everything up to the end, as Windows does.
    DWORD done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < bytesToRead) {
        const ssize_t got = ReadDescriptor(Descriptor(file), out + done, bytesToRead - done);
        if (got < 0) {
            // A read interrupted by a signal is tried again rather than reported.
            if (errno == EINTR) continue;
            // As in WriteFile, EBADF from a descriptor opened only for writing is reported as
            // access denied.
            lastError = ErrorFromErrno(errno == EBADF ? EACCES : errno);
            if (bytesRead != nullptr) *bytesRead = done;
            return FALSE;
        }
        // End of file ends the loop with TRUE and the shorter count, as Windows reports a read at
        // the end.
        if (got == 0) break;
        done += static_cast<DWORD>(got);
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (Enter(seams::Call::WriteFile)) {
        lastError = ERROR_GEN_FAILURE;
        return FALSE;
    }
    if (!IsValid(file)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    DWORD done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < bytesToWrite) {
        const ssize_t put = ::write(Descriptor(file), in + done, bytesToWrite - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            // A descriptor opened for reading only answers EBADF; Windows says access denied.
            lastError = ErrorFromErrno(errno == EBADF ? EACCES : errno);
            if (bytesWritten != nullptr) *bytesWritten = done;
            return FALSE;
        }
        // Short writes are continued from where they stopped until every byte is written or write
        // fails.
        done += static_cast<DWORD>(put);
    }
    if (bytesWritten != nullptr) *bytesWritten = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
    // Without a high part the distance is a signed 32-bit number; with one, a signed 64-bit one.
    long long distance = distanceToMove;
    if (distanceToMoveHigh != nullptr) {
        // The two halves are joined as unsigned bits. Example: low -1 with high 0 gives
        // 4294967295, low -1 with high -1 gives -1.
        distance = static_cast<long long>((static_cast<unsigned long long>(
                       static_cast<std::uint32_t>(*distanceToMoveHigh)) << 32) |
                   static_cast<std::uint32_t>(distanceToMove));
    }
    const long long target = MoveFilePointer(file, distance, moveMethod);
    if (target < 0) return INVALID_SET_FILE_POINTER;
    if (distanceToMoveHigh != nullptr) *distanceToMoveHigh = static_cast<LONG>(target >> 32);
    // A position whose low 32 bits are all ones also returns INVALID_SET_FILE_POINTER; lastError,
    // set to ERROR_SUCCESS, then tells it from a failure.
    return static_cast<DWORD>(target);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer,
                      DWORD moveMethod) {
    const long long target = MoveFilePointer(file, distanceToMove.QuadPart, moveMethod);
    if (target < 0) return FALSE;
    if (newFilePointer != nullptr) newFilePointer->QuadPart = target;
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    // The call is counted, but a planned failure does not stop the close.
    Enter(seams::Call::CloseHandle);
    if (!IsValid(object) || ::close(Descriptor(object)) != 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    --State().openHandles;
    return TRUE;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD errorCode) { lastError = errorCode; }

// Besides the planned failure, refusals are: any flag but LMEM_ZEROINIT, a size over the set
// limit, and a size that would overflow once the header is added.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    SeamState& s = State();
    const bool fail = Enter(seams::Call::LocalAlloc);
    // Only fixed blocks exist here; a movable block would need a lock to reach its memory.
    if (fail || (flags & ~static_cast<UINT>(LMEM_ZEROINIT)) != 0 ||
        (s.localAllocLimit != 0 && bytes > s.localAllocLimit) ||
        bytes > static_cast<SIZE_T>(-1) - sizeof(LocalHeader)) {
        lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    void* raw = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, sizeof(LocalHeader) + bytes)
                                             : std::malloc(sizeof(LocalHeader) + bytes);
    if (raw == nullptr) {
        lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    static_cast<LocalHeader*>(raw)->size = bytes;
    if ((flags & LMEM_ZEROINIT) == 0 && s.localAllocFill >= 0) {
        // The fill shows a test which bytes of a block are read before they are written.
        std::memset(static_cast<LocalHeader*>(raw) + 1, s.localAllocFill.load(), bytes);
    }
    ++s.liveLocalBlocks;
    return static_cast<LocalHeader*>(raw) + 1;
}

HLOCAL LocalFree(HLOCAL memory) {
    Enter(seams::Call::LocalFree);
    // Freeing null does nothing and is not counted as a live block.
    if (memory == nullptr) return nullptr;
    std::free(static_cast<LocalHeader*>(memory) - 1);
    --State().liveLocalBlocks;
    // Returning null is success, as Windows' LocalFree reports it.
    return nullptr;
}

SIZE_T LocalSize(HLOCAL memory) {
    // Valid only for blocks from LocalAlloc, whose header sits just before the pointer.
    return memory == nullptr ? 0 : (static_cast<LocalHeader*>(memory) - 1)->size;
}

LPSTR lstrcpynA(LPSTR destination, LPCSTR source, int maxLength) {
    Enter(seams::Call::CopyString);
    if (destination == nullptr || maxLength <= 0) return destination;
    int i = 0;
    if (source != nullptr) {
        // At most maxLength - 1 characters are copied and the result is always ended. Example:
        // "hello" with maxLength 4 gives "hel".
        for (; i < maxLength - 1 && source[i] != '\0'; ++i) destination[i] = source[i];
    }
    // A null source gives an empty string.
    destination[i] = '\0';
    return destination;
}

int lstrlenA(LPCSTR text) {
    Enter(seams::Call::StringLength);
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength) {
    Enter(seams::Call::CopyString);
    if (destination == nullptr || maxLength <= 0) return destination;
    int i = 0;
    if (source != nullptr) {
        for (; i < maxLength - 1 && source[i] != 0; ++i) destination[i] = source[i];
    }
    destination[i] = 0;
    return destination;
}

int lstrlenW(LPCWSTR text) {
    Enter(seams::Call::StringLength);
    int n = 0;
    if (text != nullptr) {
        while (text[n] != 0) ++n;
    }
    return n;
}

void* AllocateObject(std::size_t bytes) noexcept {
    if (Enter(seams::Call::ObjectAlloc)) return nullptr;
    // The header is added to the size, so a size within sizeof(ObjectHeader) of the largest is
    // refused rather than wrapping.
    if (bytes > static_cast<std::size_t>(-1) - sizeof(ObjectHeader)) return nullptr;
    void* raw = ::operator new(sizeof(ObjectHeader) + bytes, std::nothrow);
    if (raw == nullptr) return nullptr;
    static_cast<ObjectHeader*>(raw)->size = bytes;
    SeamState& s = State();
    ++s.liveObjects;
    const std::size_t live = s.liveObjectBytes += bytes;
    std::size_t peak = s.peakObjectBytes.load();
    // compare_exchange_weak reloads peak when it fails, so the loop stops once another thread has
    // stored a value at least as high or this one is stored.
    while (live > peak && !s.peakObjectBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<ObjectHeader*>(raw) + 1;
}

void FreeObject(void* object) noexcept {
    Enter(seams::Call::ObjectFree);
    if (object == nullptr) return;
    ObjectHeader* header = static_cast<ObjectHeader*>(object) - 1;
    SeamState& s = State();
    --s.liveObjects;
    // The size read from the header lets the live byte count fall by exactly what was added.
    s.liveObjectBytes -= header->size;
    ::operator delete(header);
}

namespace seams {

long Calls(Call call) { return State().calls[static_cast<int>(call)]; }

void Reset() {
    SeamState& s = State();
    for (std::atomic<long>& c : s.calls) c = 0;
    for (std::atomic<long>& f : s.failAt) f = 0;
    for (std::atomic<long>& f : s.failures) f = 0;
    s.fallibleCalls = 0;
    s.fallibleFailAt = 0;
    s.localAllocLimit = 0;
    s.localAllocFill = -1;
    // The peak starts again from the bytes alive now, so a test measures only what happens after
    // this Reset.
    s.peakObjectBytes = s.liveObjectBytes.load();
}

void FailNth(Call call, long n) {
    SeamState& s = State();
    const int index = static_cast<int>(call);
    // n counts from the calls made so far; n of 0 or less cancels the plan for this call.
    s.failAt[index] = n > 0 ? s.calls[index].load() + n : 0;
}

void FailNthFallible(long n) {
    SeamState& s = State();
    // The same relative counting as FailNth, over all six fallible calls together.
    s.fallibleFailAt = n > 0 ? s.fallibleCalls.load() + n : 0;
}

long FallibleCalls() { return State().fallibleCalls; }

long Failures(Call call) { return State().failures[static_cast<int>(call)]; }

void SetLocalAllocLimit(std::size_t bytes) { State().localAllocLimit = bytes; }

// Any negative value turns the fill off; other values keep only their low byte, so 0x1AB fills
// with 0xAB.
void SetLocalAllocFill(int byte) { State().localAllocFill = byte < 0 ? -1 : (byte & 0xFF); }

long LiveLocalBlocks() { return State().liveLocalBlocks; }
long LiveObjects() { return State().liveObjects; }
long OpenHandles() { return State().openHandles; }
std::size_t LiveObjectBytes() { return State().liveObjectBytes; }
std::size_t PeakObjectBytes() { return State().peakObjectBytes; }

}  // namespace seams
