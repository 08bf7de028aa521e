# Cross-compiles the WebAssembly build with Debian's clang 14 for wasm32-wasi, against wasi-libc
# and the wasm32 builds of libc++ and libc++abi. That C++ library has no exception support, so
# nothing is built with exceptions; and no program runs at configure time. Debian's libraries are
# built for plain WebAssembly, which every engine runs; what is built here adds bulk memory.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake beside this file: CMake has no platform of that name.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Bulk memory (memory.copy and memory.fill, in every engine since 2021) for copies and fills. And
# clang inlines much more than by default: the decoders' loops keep their state in locals that
# small lambdas change, and only with those lambdas inlined does that state stay in registers
# instead of going through memory at every byte (which made the KMLZ loop twice as slow).
set(CMAKE_C_FLAGS_INIT "-mbulk-memory")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -mbulk-memory -mllvm -inline-threshold=5000")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
