#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Wine prefix of a run's own in DIR (DIR/prefix, with its own home in DIR/home), as the Windows suites
# make theirs (tests/support/py/vrtulnik_test/wine.py), for the checks that run the Windows build from a
# command line (statcheck, the bench).
#   wine.sh start DIR            makes the prefix and keeps its server running
#   wine.sh run DIR PROGRAM ...  runs a Windows program in it (a started prefix: a few hundredths of a second)
#   wine.sh stop DIR             ends its server and every program in it
set -euo pipefail
wine=${VRTULNIK_WINE:-/usr/lib/wine/wine64}
wineserver=${VRTULNIK_WINESERVER:-/usr/lib/wine/wineserver64}
[ $# -ge 2 ] || { echo "usage: wine.sh start|run|stop DIR [PROGRAM ARGS...]" >&2; exit 2; }
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
mkdir -p "$dir/home"
export WINEPREFIX=$dir/prefix HOME=$dir/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_PICTURES_DIR
case "$action" in
  # The programs the prefix starts live on after wineboot: they get a log, never the caller's streams.
  start) "$wine" wineboot --init </dev/null >"$dir/wineboot.log" 2>&1
         "$wineserver" -p </dev/null >/dev/null 2>&1 || true ;;
  run)   exec "$wine" "$@" ;;
  stop)  "$wineserver" -k </dev/null >/dev/null 2>&1 || true ;;
  *)     echo "wine.sh: unknown action '$action'" >&2; exit 2 ;;
esac
