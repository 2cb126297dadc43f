# cmake/toolchains/mingw-w64-common.cmake: the settings both mingw-w64
# toolchain files share; each sets MINGW_TRIPLET before including this file.
# Debian's "-posix" compilers are used because their libstdc++ has std::thread
# and the other C++ threading parts; the win32-thread variant lacks them.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link libgcc, libstdc++ and winpthread into every executable so that a .exe
# runs on a bare Windows (or wine prefix) without the toolchain's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# -O2 rather than -O3 for Release: at -O3 GCC 12 reports a false -Wrestrict
# inside libstdc++'s std::string concatenation (GCC bug 105651), which breaks
# the warnings-as-errors build.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
