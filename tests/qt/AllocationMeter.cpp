#include "tests/qt/AllocationMeter.h"

#include <atomic>
#include <cstdint>

// glibc's own allocator, under the names it exports beside the public ones.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

std::atomic<std::size_t> largest{0};

void Note(std::size_t size) {
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

}  // namespace

// Visible to the libraries and to plug-ins loaded later, which take these before the C library's.
extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t size) noexcept {
    Note(size);
    return __libc_malloc(size);
}

extern "C" __attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    Note(__builtin_mul_overflow(count, size, &bytes) ? SIZE_MAX : bytes);
    return __libc_calloc(count, size);
}

extern "C" __attribute__((visibility("default"))) void* realloc(void* block, std::size_t size) noexcept {
    Note(size);
    return __libc_realloc(block, size);
}

void AllocationMeter::Reset() { largest.store(0); }

std::size_t AllocationMeter::Largest() { return largest.load(); }
