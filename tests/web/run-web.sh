#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the browser build in Debian's Chromium, headless, against the native program given as $1.
#   run-web.sh PROGRAM                  builds the page when needed and runs every tests/web/*.test.mjs
#   run-web.sh PROGRAM --prepare        only builds the page and installs the test's modules
#   run-web.sh PROGRAM --built [--pattern REGEX] FILE...
#                                       runs these test files (only their tests whose names match REGEX)
#                                       against the page built before
# The tests serve the site (build-web/site/) on a free port of 127.0.0.1 of their own, so that several runs
# can go side by side, and run their files one after another.
set -euo pipefail
native=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=
case "${1:-}" in
  --prepare | --built) mode=$1; shift ;;
esac

if [ "$mode" != --built ]; then
  "$root/web/build.sh" >/dev/null
  cd "$here"
  # playwright-core drives the machine's Chromium; it never downloads a browser of its own.
  if ! node -e 'const lock = require("./package-lock.json").packages["node_modules/playwright-core"].version;
                process.exit(require("./node_modules/playwright-core/package.json").version === lock ? 0 : 1)' 2>/dev/null; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
if [ "$mode" = --prepare ]; then exit 0; fi
cd "$here"
pattern=()
if [ "$mode" = --built ] && [ "${1:-}" = --pattern ]; then
  pattern=("--test-name-pattern=$2")
  shift 2
fi
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(./*.test.mjs)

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

# One file at a time: the games play in real time, and two browsers of one run would share its cores.
VRTULNIK_NATIVE=$native VRTULNIK_SITE="http://127.0.0.1:$port/" VRTULNIK_SCRIPTS="$here/scripts" \
  node --test --test-concurrency=1 --test-reporter=tap "${pattern[@]}" "${files[@]}"
