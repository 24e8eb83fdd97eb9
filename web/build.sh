#!/usr/bin/env bash
# Builds the browser version into build-web/ (index.html, vrtulnik.js, vrtulnik.wasm), installing
# Debian's emscripten first when it is missing. Usage: web/build.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web}

"$root/scripts/install-deps.sh" build web
# Debian's emcc runs its tools with node and looks for its modules where Debian puts them, which a Node
# from elsewhere does not search by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
emcmake cmake -S "$root/web" -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j "$(nproc)"
