#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes the catalogue's template, po/vrtulnik.pot, from every message the sources mark: Tr and Msg in the
# C++ of src/ (the rules' own folders never write one), T and Tf in the page's script, data-t in the page's
# HTML; with --merge it then brings po/cs.po up to it (msgmerge: new messages untranslated, gone ones
# dropped). Run from anywhere: `make pot`, or `cmake --build --preset default --target vrtulnik-pot`.
# usage: po/refresh.sh [--merge] [OUT.pot]
set -eu
cd "$(dirname "$0")/.."
merge=0
if [ "${1:-}" = --merge ]; then merge=1; shift; fi
out=${1:-po/vrtulnik.pot}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# File names only, no line numbers: an edit elsewhere in a file does not touch the catalogue.
common="--force-po --from-code=UTF-8 --add-location=file --sort-by-file --package-name=vrtulnik --msgid-bugs-address=none"
find src -name '*.cpp' -o -name '*.hpp' | grep -v -E '^src/(game|objects|lists|input)/' | LC_ALL=C sort > "$work/cpp"
# shellcheck disable=SC2086
xgettext $common --language=C++ --keyword=Tr --keyword=Msg -f "$work/cpp" -o "$work/cpp.pot"
ls web/page/*.js web/later/*.js | LC_ALL=C sort > "$work/js"
# The page's script and its HTML joined into the same template, so that a message both use has both places.
# shellcheck disable=SC2086
xgettext $common --language=JavaScript --keyword=T --keyword=Tf -j -f "$work/js" -o "$work/cpp.pot"
python3 -S cmake/make_texts.py html web/index.html "$work/html.pot"
# shellcheck disable=SC2086
xgettext $common --language=PO -j -o "$work/cpp.pot" "$work/html.pot"
mv "$work/cpp.pot" "$work/all.pot"
# The date of the run says nothing of the messages, and would change the file at every run.
sed -e '/^"POT-Creation-Date:/d' -e 's/^"Content-Type: text\/plain; charset=CHARSET/"Content-Type: text\/plain; charset=UTF-8/' \
  "$work/all.pot" > "$out"
if [ "$merge" = 1 ]; then
  msgmerge --quiet --update --backup=none --add-location=file --sort-by-file po/cs.po "$out"
  # A message the sources no longer write is dropped, not kept as an obsolete entry.
  msgattrib --no-obsolete --add-location=file --sort-by-file -o po/cs.po po/cs.po
fi
