#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the browser build in Debian's Chromium, headless, against the native program given as $1.
# Builds the page when needed, serves its site (build-web/site/) on 127.0.0.1, runs every tests/web/*.test.mjs
# one file after another, stops the server.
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

server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$here/serve.py" "$root/build-web/site" "$here/scripts" "$port" &
server=$!
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done

# One file at a time: the games play in real time, and two browsers at once would share the machine's cores.
VRTULNIK_NATIVE=$native VRTULNIK_SITE="http://127.0.0.1:$port/" VRTULNIK_SCRIPTS="$here/scripts" \
  node --test --test-concurrency=1 --test-reporter=tap ./*.test.mjs
