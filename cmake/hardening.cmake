# SPDX-License-Identifier: MIT
# The package's build as a distribution builds its programs (VRTULNIK_PACKAGE_BUILD, on in the release
# preset): Debian's hardening (what dpkg-buildflags gives with hardening=+all), debug information for the
# separate debug files that the package step keeps apart (cmake/package_strip.cmake.in), and no path of the
# build machine in what is built, so that two builds of one commit in two folders give the same bytes.
# None of it changes what the program does: the games, traces and screens are the same with and without.
option(VRTULNIK_PACKAGE_BUILD "Build as a distribution's package: hardened, with debug information, reproducible" OFF)
if(NOT VRTULNIK_PACKAGE_BUILD OR EMSCRIPTEN OR WIN32)
  return()
endif()

# Fortified string and memory functions (which need the optimiser to see the sizes: the build type's -O3
# here, as Debian's -O2), the strong stack protector, format strings that cannot be written by data, and no
# date or time of the build in the program.
add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security
                    -Wdate-time)
# Position-independent code, so that the program is a PIE and its module a shared object the loader may put
# anywhere; full RELRO: every relocation done at start-up (bind now), then the tables made read-only.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
add_link_options(-Wl,-z,relro,-z,now)
# Debug information for the debug files; the package's binaries are stripped of it.
add_compile_options(-g)
# The source and build folders never reach the binaries or their debug information; the build id, a hash
# over both, is then the same in any folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
