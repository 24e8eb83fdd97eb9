#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version with the web preset into build-web/, and the site, only the site, into
# build-web/site/ (index.html, page.js, page.css, vrtulnik.js, vrtulnik.wasm, manifest.webmanifest,
# service-worker.js, icons/), installing Debian's emscripten first when it is missing, with $JOBS jobs (all the
# machine's cores when unset). Usage: [JOBS=n] web/build.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" build web
# Debian's emcc runs its tools with node and looks for its modules where Debian puts them, which a Node
# from elsewhere does not search by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
cd "$root"
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-$(nproc)}"
