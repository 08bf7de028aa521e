# The 64-bit Windows build: orvane01.sph and the programs that load it.
set(ORVANE_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
