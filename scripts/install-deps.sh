#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the game and its tests need, when any is missing.
# Usage: scripts/install-deps.sh [group...]
#   groups: build (default), test, web, fuzz, bench, package, statcheck, windows
# The windows group also fetches the Debian source packages of the libraries the Windows build links
# (SDL2, libpng, zlib, giflib) into build-windows-deps/src/ (VRTULNIK_WINDOWS_DEPS to put it elsewhere), from
# the same archive the machine installs from; scripts/build-windows-deps.sh builds them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

groups=("$@")
windows=0
[ ${#groups[@]} -eq 0 ] && groups=(build)

packages=()
for group in "${groups[@]}"; do
  case "$group" in
    build) packages+=(cmake make g++ pkg-config libsdl2-dev libpng-dev libxxhash-dev libgif-dev) ;;
    test)  packages+=(cmake make g++ pkg-config libsdl2-dev libpng-dev libxxhash-dev libgif-dev
                      googletest libgtest-dev libgmock-dev libbenchmark-dev
                      xvfb xauth xdotool openbox x11-utils x11-apps python3
                      dpkg-dev file lintian desktop-file-utils appstream groff-base ninja-build) ;;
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
    # The cross compilers for 64-bit Windows (the posix thread model, for std::thread and std::mutex), their
    # tools (windres for resources, gendef), Wine to run what they build, NSIS for the installer, zip for the
    # portable archive, dpkg-dev to unpack source packages, and xxhash's header, compiled in.
    windows) packages+=(cmake make pkg-config g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
                        binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev mingw-w64-tools
                        wine64 nsis zip dpkg-dev libxxhash-dev)
             windows=1 ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# The source packages the Windows build is made from, by Debian's source package names; each is fetched once
# into the cache (its .dsc, tarballs and unpacked tree) and kept until `make clean`. NAME.version holds the
# version fetched, written once the tree is unpacked.
windows_sources=(libsdl2 libpng1.6 zlib giflib)
source_cache=${VRTULNIK_WINDOWS_DEPS:-$root/build-windows-deps}/src
fetch=()
if [ "$windows" -eq 1 ]; then
  for s in "${windows_sources[@]}"; do
    [ -s "$source_cache/$s.version" ] || fetch+=("$s")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#fetch[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]} ${fetch[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Another install may hold apt's locks. An install waits for dpkg's lock (DPkg::Lock::Timeout), but an
# update gives up on the lists' lock at once: a call that gave up on a lock is tried again every 30 s, for
# ten minutes.
apt_get() {
  local try log status
  log=$(mktemp)
  for try in $(seq 20); do
    status=0
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log" || status=$?
    cat "$log" >&2
    [ "$status" -eq 0 ] && { rm -f "$log"; return 0; }
    grep -qiE 'could not get lock|unable to acquire|unable to lock' "$log" || { rm -f "$log"; return 1; }
    echo "install-deps: apt is busy, trying again in 30 s ($try)" >&2
    sleep 30
  done
  rm -f "$log"; return 1
}

update=0
if [ ${#fetch[@]} -gt 0 ]; then
  # apt-get source needs the archive's source lists. Where the machine has none, they are added from its own
  # package sources: each entry of this release becomes the same entry with deb-src, so that the sources
  # come from where the machine's binary packages come from and the project names no host.
  derived=$("$root/scripts/deb-src-entries.sh")
  if [ -n "$derived" ]; then
    echo "install-deps: adding the source lists of the machine's own archive (/etc/apt/sources.list.d/vrtulnik-deb-src.*)"
    [ -n "$(printf '%s\n' "$derived" | grep -v '^deb-src ' || true)" ] &&
      printf '%s\n' "$derived" | grep -v '^deb-src ' | "${sudo[@]}" tee /etc/apt/sources.list.d/vrtulnik-deb-src.sources >/dev/null
    [ -n "$(printf '%s\n' "$derived" | grep '^deb-src ' || true)" ] &&
      printf '%s\n' "$derived" | grep '^deb-src ' | "${sudo[@]}" tee /etc/apt/sources.list.d/vrtulnik-deb-src.list >/dev/null
    update=1
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ "$update" -eq 1 ]; then
  apt_get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#fetch[@]} -gt 0 ]; then
  echo "Fetching the source packages: ${fetch[*]} (into $source_cache)"
  mkdir -p "$source_cache"
  for s in "${fetch[@]}"; do
    # The newest version the lists know first (a security update's), then older ones: a mirror may serve
    # the lists of a suite without its source files. Unpacked by dpkg-source, Debian's patches applied: the
    # library as Debian builds it.
    versions=$(apt-cache showsrc "$s" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u)
    if [ -z "$versions" ] && [ "$update" -eq 0 ]; then
      # Source lists configured before but never downloaded: once, now.
      apt_get update -qq
      update=1
      versions=$(apt-cache showsrc "$s" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u)
    fi
    newest_first=()
    for v in $versions; do
      i=0
      while [ $i -lt ${#newest_first[@]} ] && dpkg --compare-versions "${newest_first[$i]}" gt "$v"; do i=$((i + 1)); done
      newest_first=("${newest_first[@]:0:$i}" "$v" "${newest_first[@]:$i}")
    done
    [ ${#newest_first[@]} -gt 0 ] || { echo "install-deps: no source package $s in the lists" >&2; exit 1; }
    fetched=0
    for v in "${newest_first[@]}"; do
      # Only a download into the cache: it needs no root, and the files are the caller's.
      if (cd "$source_cache" && apt-get -o DPkg::Lock::Timeout=600 source -qq "$s=$v"); then
        echo "$v" >"$source_cache/$s.version"
        fetched=1
        break
      fi
      echo "install-deps: $s $v could not be fetched; trying an older version" >&2
    done
    [ "$fetched" -eq 1 ] || { echo "install-deps: no version of $s could be fetched" >&2; exit 1; }
  done
fi
