#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the catalogue is whole and current. The template written from the sources now is the one in
# po/ (a message added or changed without `make pot` fails here), po/cs.po translates every message of it
# (msgcmp), and msgfmt --check finds no fault, no fuzzy and no untranslated entry.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/po/refresh.sh" "$work/vrtulnik.pot"
if ! diff -u "$root/po/vrtulnik.pot" "$work/vrtulnik.pot"; then
  echo "run-catalogue: po/vrtulnik.pot is not what the sources mark: run make pot (po/refresh.sh --merge)" >&2
  exit 1
fi
msgcmp "$root/po/cs.po" "$work/vrtulnik.pot"
stats=$(msgfmt --check --statistics -o /dev/null "$root/po/cs.po" 2>&1)
echo "$stats"
if ! grep -Eq '^[0-9]+ translated messages\.$' <<<"$stats"; then
  echo "run-catalogue: po/cs.po has fuzzy or untranslated messages" >&2
  exit 1
fi
# The template has no message the Czech catalogue would lose: every entry of cs.po is one of the sources'.
if grep -q '^#~' "$root/po/cs.po"; then
  echo "run-catalogue: po/cs.po keeps obsolete messages (#~): remove them" >&2
  exit 1
fi
echo "run-catalogue: every message is translated"
