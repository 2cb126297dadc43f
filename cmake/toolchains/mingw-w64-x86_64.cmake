# cmake/toolchains/mingw-w64-x86_64.cmake: cross-compiles for 64-bit Windows
# with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix); this is the build
# whose tests run under 64-bit wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Tests and test discovery run the programs under 64-bit wine unless the
# caller names another emulator.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tests/windows/wine-run)
endif()
