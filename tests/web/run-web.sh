#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the browser build in Debian's Chromium, headless, against the native program given as $1.
# Builds the page when needed, serves it on 127.0.0.1 with python3 -m http.server, runs the tests, stops it.
set -euo pipefail
native=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

"$root/web/build.sh" >/dev/null

cd "$here"
# playwright-core drives the machine's Chromium; it never downloads a browser of its own.
if ! node -e 'const lock = require("./package-lock.json").packages["node_modules/playwright-core"].version;
              process.exit(require("./node_modules/playwright-core/package.json").version === lock ? 0 : 1)' 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
fi

# The site as a static host would serve it, with the test scripts beside the page (a script must come from
# the page's own origin).
site=$(mktemp -d)
log=$(mktemp)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$site" "$log"
}
trap cleanup EXIT
for file in index.html page.js page.css vrtulnik.js vrtulnik.wasm; do ln -s "$root/build-web/$file" "$site/$file"; done
ln -s "$here/scripts" "$site/scripts"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >"$log" 2>&1 &
server=$!
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done

VRTULNIK_NATIVE=$native VRTULNIK_SITE="http://127.0.0.1:$port/" VRTULNIK_SCRIPTS="$here/scripts" \
  node --test --test-reporter=tap web.test.mjs
