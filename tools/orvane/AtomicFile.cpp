#include "tools/orvane/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <process.h>
#include "platform/Platform.h"
#else
#include <unistd.h>
#endif

namespace {

// The temporary files being written (one a worker thread), for the signal handler. A slot is
// claimed for the length of one write and its path filled in; it is Creating while the temporary
// file may be coming into being and Exists once it has.
//
// The handler runs while the other threads go on. It first sets stopping, then waits for every
// slot that is Creating to settle before it removes what Exists. A writer marks its slot Creating
// before it looks at stopping, and creates nothing once stopping is set: so either the handler
// sees the slot Creating and waits for the file, or the writer sees stopping and never makes it.
// (Sequentially consistent atomics, lock-free, as a handler needs.)
constexpr int kSlots = 256;
enum SlotState : int { kFree, kClaimed, kCreating, kExists };
struct PendingSlot {
    std::atomic<int> state{kFree};
    char path[4096];
};
PendingSlot slots[kSlots];
std::atomic<bool> stopping{false};
// The slot that this thread is Creating, so that a handler running on this very thread does not
// wait for itself.
thread_local int creatingHere = -1;

// Owns one slot while a temporary file may exist.
class PendingTemporary {
public:
    explicit PendingTemporary(const std::string& path) {
        for (;; index = (index + 1) % kSlots) {
            int expected = kFree;
            if (slots[index].state.compare_exchange_strong(expected, kClaimed)) break;
        }
        // A path too long for the slot is not removed on a signal; it is removed on any failure.
        tracked = path.size() < sizeof slots[index].path;
        if (tracked) std::memcpy(slots[index].path, path.c_str(), path.size() + 1);
    }
    ~PendingTemporary() { slots[index].state.store(kFree); }
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;

    // Opens the temporary file for writing (nullptr when that fails, with errno), unless a signal
    // is ending the process: then this thread waits for that end, having made nothing.
    std::FILE* Create(const std::string& path) {
        if (!tracked) return std::fopen(path.c_str(), "wb");
        creatingHere = index;
        slots[index].state.store(kCreating);
        if (stopping.load()) {
            slots[index].state.store(kClaimed);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::FILE* const file = std::fopen(path.c_str(), "wb");
        const int reason = errno;
        slots[index].state.store(file != nullptr ? kExists : kClaimed);
        creatingHere = -1;
        errno = reason;
        return file;
    }

private:
    int index = 0;
    bool tracked = false;
};

int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

extern "C" void RemovePendingAndExit(int signal) {
    stopping.store(true);
    for (int i = 0; i < kSlots; ++i) {
        PendingSlot& slot = slots[i];
        int state = slot.state.load();
        while (state == kCreating && i != creatingHere) state = slot.state.load();  // another thread's fopen
        // This thread's own Creating slot may or may not have its file yet: removed either way.
        if (state == kExists || state == kCreating) std::remove(slot.path);
    }
    std::_Exit(128 + signal);
}

std::string SystemReason() { return std::strerror(errno); }

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, PendingTemporary& pending) {
    std::FILE* file = pending.Create(path);
    if (file == nullptr) throw std::runtime_error("cannot create " + path + ": " + SystemReason());
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const std::string reason = SystemReason();
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) throw std::runtime_error("cannot write " + path + ": " + reason);
}

// Moves temporary to path; without replace, an existing path makes it fail.
void Place(const std::string& temporary, const std::string& path, bool replace) {
#ifdef _WIN32
    if (!MoveFileExA(temporary.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            throw std::runtime_error(path + " exists (use --force to replace it)");
        }
        throw std::runtime_error("cannot rename the temporary file to " + path + " (error " + std::to_string(error) + ")");
    }
#else
    if (replace) {
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            throw std::runtime_error("cannot rename the temporary file to " + path + ": " + SystemReason());
        }
        return;
    }
    // A hard link fails when the name is taken, where a rename would replace it.
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return;
    }
    if (errno == EEXIST) throw std::runtime_error(path + " exists (use --force to replace it)");
    if (errno != EPERM && errno != EOPNOTSUPP) throw std::runtime_error("cannot create " + path + ": " + SystemReason());
    // A file system without hard links: check, then rename.
    if (::access(path.c_str(), F_OK) == 0) throw std::runtime_error(path + " exists (use --force to replace it)");
    Place(temporary, path, true);
#endif
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replace) {
    const std::string temporary = path + ".orvane-" + std::to_string(ProcessId()) + ".tmp";
    PendingTemporary pending(temporary);
    try {
        WriteBytes(temporary, bytes, pending);
        Place(temporary, path, replace);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
}

void RemoveTemporaryFilesOnSignals() {
    std::signal(SIGINT, RemovePendingAndExit);
    std::signal(SIGTERM, RemovePendingAndExit);
}
