# SPDX-License-Identifier: MIT
# 64-bit Windows through Debian's MinGW-w64 cross compilers (x86_64-w64-mingw32), the posix thread model, so
# that std::thread and std::mutex are there. Used by the windows preset and by scripts/build-windows-deps.sh,
# which builds the libraries the program links (SDL2, libpng, zlib, giflib) into VRTULNIK_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VRTULNIK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VRTULNIK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRTULNIK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VRTULNIK_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VRTULNIK_MINGW_TRIPLET}-ar CACHE FILEPATH "The MinGW-w64 archiver")
set(CMAKE_RANLIB ${VRTULNIK_MINGW_TRIPLET}-ranlib CACHE FILEPATH "The MinGW-w64 ranlib")

# Where the cross-built libraries are: the project's own build of them, unless told otherwise. The variable
# is passed on to try_compile's projects, which read this file again.
if(NOT VRTULNIK_WINDOWS_PREFIX)
  if(DEFINED ENV{VRTULNIK_WINDOWS_PREFIX})
    set(VRTULNIK_WINDOWS_PREFIX "$ENV{VRTULNIK_WINDOWS_PREFIX}")
  else()
    get_filename_component(VRTULNIK_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/prefix" ABSOLUTE)
  endif()
endif()
set(VRTULNIK_WINDOWS_PREFIX "${VRTULNIK_WINDOWS_PREFIX}" CACHE PATH "The prefix of the cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VRTULNIK_WINDOWS_PREFIX)

# Headers and libraries come from the cross compiler's own tree and the prefix, never from the machine's;
# programs (pkg-config, awk, the generators) from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VRTULNIK_MINGW_TRIPLET} ${VRTULNIK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the prefix's .pc files alone (their paths are absolute), never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${VRTULNIK_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The compiler's runtime (libgcc, libstdc++, winpthreads) is linked into each program and module, so that no
# MinGW DLL has to be shipped beside them; Windows' own DLLs are linked as always.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Wine runs what the build runs of its own (the icon tool) and, later, the tests: Debian keeps its loader in
# Wine's own folder. Its prefix (Wine's C: drive and registry) is the build's own, never the user's ~/.wine,
# and Wine's own diagnostics stay out of the build's output.
find_program(VRTULNIK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(VRTULNIK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all ${VRTULNIK_WINE64})
endif()
