#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libraries the Windows program links, once, with the MinGW-w64 toolchain
# (cmake/toolchain-mingw64.cmake), into build-windows-deps/prefix/: zlib, libpng, giflib and SDL2 as static
# libraries, from the Debian source packages `scripts/install-deps.sh windows` fetched into
# build-windows-deps/src/, and xxhash's header (compiled in, in inline mode) from the machine's libxxhash-dev.
# Usage: scripts/build-windows-deps.sh   (VRTULNIK_WINDOWS_DEPS: another folder; JOBS: parallel jobs)
# A library is built again only when its fetched version differs from the one built
# (prefix/stamps/NAME.version); each build's time goes to prefix/stamps/NAME.seconds. Each library's licence
# and Debian's copyright file go to prefix/licenses/NAME/, for the packages that ship the program.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${VRTULNIK_WINDOWS_DEPS:-$root/build-windows-deps}
deps=$(mkdir -p "$deps" && cd "$deps" && pwd)
sources=$deps/src
prefix=$deps/prefix
work=$deps/work
stamps=$prefix/stamps
toolchain=$root/cmake/toolchain-mingw64.cmake
triplet=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
mkdir -p "$prefix/include" "$prefix/lib" "$stamps" "$work"

# The version install-deps fetched of a source package, and the folder dpkg-source unpacked it into: the
# package's name and the upstream version (no epoch, no Debian revision).
fetched_version() {
  local file=$sources/$1.version
  [ -s "$file" ] || { echo "build-windows-deps: no source of $1 in $sources: run scripts/install-deps.sh windows" >&2; exit 1; }
  cat "$file"
}
source_tree() {
  local version upstream
  version=$(fetched_version "$1")
  upstream=${version#*:}
  upstream=${upstream%-*}
  [ -d "$sources/$1-$upstream" ] || { echo "build-windows-deps: $sources/$1-$upstream is missing" >&2; exit 1; }
  echo "$sources/$1-$upstream"
}

# Runs the build function of one library unless the same version is built already; a fresh copy of its
# source tree is built, so that the fetched tree stays as unpacked.
built=()
build_once() {
  local name=$1 package=$2 licence=$3 version start tree
  version=$(fetched_version "$package")
  if [ "$(cat "$stamps/$name.version" 2>/dev/null)" = "$version" ]; then
    return
  fi
  echo "build-windows-deps: building $name $version"
  start=$SECONDS
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  tree=$(source_tree "$package")
  cp -a "$tree" "$work/$name/source"
  "build_$name" "$work/$name/source" "$work/$name/build"
  mkdir -p "$prefix/licenses/$name"
  install -m 644 "$tree/$licence" "$prefix/licenses/$name/"
  install -m 644 "$tree/debian/copyright" "$prefix/licenses/$name/debian-copyright"
  # What is kept is the prefix; the copy and its build folder are a rebuild's to make again.
  rm -rf "${work:?}/$name"
  echo "$((SECONDS - start))" >"$stamps/$name.seconds"
  echo "$version" >"$stamps/$name.version"
  built+=("$name $version ($((SECONDS - start)) s)")
}

cmake_configure() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVRTULNIK_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -Wno-dev --log-level=WARNING "$@" >/dev/null
}

# zlib: its CMake build makes the static library as its own target (zlibstatic); only that is built, and
# installed under the name every finder looks for (libz.a), with the two headers (zconf.h is generated).
build_zlib() {
  local source=$1 build=$2
  cmake_configure "$source" "$build"
  cmake --build "$build" --target zlibstatic -j "$jobs" >/dev/null
  install -m 644 "$build/libzlibstatic.a" "$prefix/lib/libz.a"
  install -m 644 "$source/zlib.h" "$build/zconf.h" "$prefix/include/"
}

# libpng: its CMake build, static only, with the zlib built above.
build_libpng() {
  local source=$1 build=$2
  cmake_configure "$source" "$build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

# giflib: a plain Makefile; only the library's objects and its archive are made (its programs and shared
# library are Unix ones), with the cross compiler.
build_giflib() {
  local source=$1
  make -C "$source" -j "$jobs" CC="$triplet-gcc-posix" AR="$triplet-ar" \
    CFLAGS="-std=gnu99 -O2 -Wall" libgif.a >/dev/null
  install -m 644 "$source/libgif.a" "$prefix/lib/"
  install -m 644 "$source/gif_lib.h" "$prefix/include/"
}

# SDL2: its CMake build, static only (the window module links it in), without its tests.
build_sdl2() {
  local source=$1 build=$2
  cmake_configure "$source" "$build" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

build_once zlib zlib LICENSE
build_once libpng libpng1.6 LICENSE
build_once giflib giflib COPYING
build_once sdl2 libsdl2 LICENSE.txt

# xxhash: its header alone, which the Windows build compiles in (XXH_INLINE_ALL), as the page does.
xxhash_version=$(dpkg-query -W -f='${Version}' libxxhash-dev 2>/dev/null || true)
[ -f /usr/include/xxhash.h ] || { echo "build-windows-deps: /usr/include/xxhash.h is missing: run scripts/install-deps.sh windows" >&2; exit 1; }
if [ "$(cat "$stamps/xxhash.version" 2>/dev/null)" != "$xxhash_version" ]; then
  install -m 644 /usr/include/xxhash.h "$prefix/include/"
  # Its licence stands at the header's top; Debian's copyright file says it for the packages.
  mkdir -p "$prefix/licenses/xxhash"
  install -m 644 /usr/share/doc/libxxhash-dev/copyright "$prefix/licenses/xxhash/debian-copyright"
  echo "$xxhash_version" >"$stamps/xxhash.version"
  built+=("xxhash $xxhash_version (header)")
fi

if [ ${#built[@]} -gt 0 ]; then
  printf 'build-windows-deps: built %s\n' "${built[@]}"
fi
