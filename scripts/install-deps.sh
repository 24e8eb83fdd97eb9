#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the game and its tests need, when any is missing.
# Usage: scripts/install-deps.sh [group...]   groups: build (default), test, web, fuzz, bench, package, statcheck
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build)

packages=()
for group in "${groups[@]}"; do
  case "$group" in
    build) packages+=(cmake make g++ pkg-config libsdl2-dev libpng-dev libxxhash-dev libgif-dev) ;;
    test)  packages+=(cmake make g++ pkg-config libsdl2-dev libpng-dev libxxhash-dev libgif-dev
                      googletest libgtest-dev libgmock-dev libbenchmark-dev
                      xvfb xauth xdotool openbox x11-utils x11-apps python3
                      dpkg-dev file lintian desktop-file-utils appstream groff-base) ;;
    # What `make package` needs besides the build: dpkg-shlibdeps (dpkg-dev) and file, by which cpack
    # finds the package's dependencies. The test group adds Debian's checkers of the package and its files.
    package) packages+=(dpkg-dev file) ;;
    web)   packages+=(emscripten chromium python3); command -v npm >/dev/null || packages+=(nodejs npm) ;;
    fuzz)  packages+=(clang libclang-rt-14-dev) ;;
    # What `make statcheck` needs besides the build: clang for its -O3 build, Emscripten and Node for the
    # WebAssembly build it runs, Python for the checker.
    statcheck) packages+=(clang emscripten python3); command -v node >/dev/null || packages+=(nodejs) ;;
    bench) packages+=(cmake make g++ pkg-config libsdl2-dev libpng-dev libxxhash-dev libgif-dev libbenchmark-dev
                      valgrind time util-linux xvfb xauth xdotool openbox x11-utils python3) ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
