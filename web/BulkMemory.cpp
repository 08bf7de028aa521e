// memset, memcpy and memmove as WebAssembly's bulk memory instructions (memory.fill and
// memory.copy), which the engine runs as its own native copies, in place of the C library's, which
// copies a word at a time in WebAssembly. Every decode zeroes its pixel block (calloc) and copies
// rows: this is most of what a fast picture costs beyond its decoding.
#include <cstddef>

// Without bulk memory the builtins below would be calls to these very functions.
#ifndef __wasm_bulk_memory__
#error "BulkMemory.cpp needs -mbulk-memory"
#endif

extern "C" void* memset(void* destination, int byte, std::size_t count) {
    __builtin_memset(destination, byte, count);
    return destination;
}

extern "C" void* memcpy(void* __restrict destination, const void* __restrict source, std::size_t count) {
    __builtin_memcpy(destination, source, count);
    return destination;
}

extern "C" void* memmove(void* destination, const void* source, std::size_t count) {
    __builtin_memmove(destination, source, count);
    return destination;
}
