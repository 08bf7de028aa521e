# The 32-bit Windows build: orvane01.spi and the programs that load it.
set(ORVANE_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
