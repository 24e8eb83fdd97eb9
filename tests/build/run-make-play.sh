#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: `make play` builds what a player needs and no more (and `make web` passes JOBS on): its
# build step names the one target vrtulnik_play, which (asked of a Ninja build of its own, configured with
# the tests and benchmarks on) is made of the program's and the window module's sources, and of none of the
# tests', benchmarks' or tools'.
# $1 is the program inside its build folder (only its build's presence matters here).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() { echo "make-play: $*" >&2; exit 1; }

# The recipe as make would run it; only the build of the default preset, for the one target.
recipe=$(make -C "$root" --no-print-directory -n play JOBS=3)
builds=$(grep -E '^cmake --build' <<<"$recipe" || true)
[ "$builds" = "cmake --build --preset default -j 3 --target vrtulnik_play" ] ||
  fail "the play recipe builds: ${builds:-nothing}"
grep -qx './build/vrtulnik' <<<"$recipe" || fail "the play recipe does not start the game"
# The page's build takes the same number of jobs.
web=$(make -C "$root" --no-print-directory -n web JOBS=3)
[ "$web" = "JOBS=3 web/build.sh" ] || fail "make web runs: $web"

command -v ninja >/dev/null || fail "ninja is missing (scripts/install-deps.sh test installs ninja-build)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -G Ninja -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRTULNIK_TESTS=ON -DVRTULNIK_BENCH=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "the configure failed"; }
inputs() { ninja -C "$work" -t inputs "$1" | sed -e "s|^$root/||"; }
play=$(inputs vrtulnik_play)
everything=$(inputs all)
for source in src/main.cpp src/platform/hosts/host_sdl.cpp vrtulnik-window.so; do
  grep -qx "$source" <<<"$play" || fail "vrtulnik_play lacks $source"
done
# The whole build has the tests and benchmarks, so that their absence below says something.
for folder in tests bench tools; do
  grep -q "^$folder/" <<<"$everything" || fail "the whole build has nothing of $folder/ to leave out"
  extra=$(grep "^$folder/" <<<"$play" || true)
  [ -z "$extra" ] || fail "vrtulnik_play builds from $folder/: $(head -3 <<<"$extra")"
done
echo "make-play: the play target builds $(grep -c '\.cpp$' <<<"$play") sources of the program and its window"
