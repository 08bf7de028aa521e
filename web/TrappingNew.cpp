// operator new for the WebAssembly build. Its C++ library has no exceptions, and its own operator
// new answers null when memory runs out, which the caller would then write through (a std::string
// or std::vector from address 0). Here a plain new that gets no memory traps instead, ending the
// call; orvane.mjs then throws the instance away and makes a fresh one. The nothrow forms answer
// null, as the decoders' own allocations (through AllocateObject) expect: the decoders then refuse
// with their own result.
#include <cstdlib>
#include <new>

namespace {

void* AllocateOrTrap(std::size_t bytes) {
    void* memory = std::malloc(bytes != 0 ? bytes : 1);
    if (memory == nullptr) __builtin_trap();
    return memory;
}

}  // namespace

void* operator new(std::size_t bytes) { return AllocateOrTrap(bytes); }
void* operator new[](std::size_t bytes) { return AllocateOrTrap(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes != 0 ? bytes : 1); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes != 0 ? bytes : 1); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
