# Cross-building 64-bit Windows programs on Debian with mingw-w64 (the posix thread model,
# so std::thread and std::mutex work):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<folder of the Windows builds of libpng, libjpeg-turbo, libtiff, GoogleTest>
# scripts/mingw_deps.sh builds that folder; scripts/dev.sh windows does both.
# The programs are linked statically (the C++ runtime, libgcc, winpthread and the image
# libraries), so they need only the DLLs every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BITLOOM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BITLOOM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BITLOOM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BITLOOM_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${BITLOOM_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${BITLOOM_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and the folders of CMAKE_PREFIX_PATH,
# never from the build machine; its programs (nasm, wine) from the build machine.
# The folders of CMAKE_PREFIX_PATH are roots of their own, so they are searched as they are.
set(CMAKE_FIND_ROOT_PATH /usr/${BITLOOM_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, too, reads only the Windows libraries' files (CMake adds CMAKE_PREFIX_PATH).
set(ENV{PKG_CONFIG_LIBDIR} /usr/${BITLOOM_MINGW_TRIPLE}/lib/pkgconfig)
# Only static archives: Debian's mingw zlib also ships an import library of zlib1.dll,
# which the programs must not need.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Tests of the Windows programs run under Wine when it is there.
find_program(BITLOOM_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(BITLOOM_WINE64 AND NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BITLOOM_WINE64})
endif()
