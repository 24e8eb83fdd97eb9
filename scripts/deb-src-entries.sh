#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the source-list entries (deb-src) that match the machine's own binary package sources, for
# `apt-get source`; prints nothing when the machine has a deb-src entry already.
# Usage: scripts/deb-src-entries.sh [APT_ETC]   (APT_ETC: the folder of sources.list, /etc/apt by default)
# Each enabled deb822 stanza (sources.list.d/*.sources) of the machine's release (its suites name the
# release's codename: bookworm, bookworm-updates, bookworm-security) is printed again with Types: deb-src;
# each one-line "deb" entry of that release (sources.list, sources.list.d/*.list) as the same "deb-src" line.
# Entries of other origins (a vendor's own suite) are left out: they seldom carry sources.
set -euo pipefail

etc=${1:-/etc/apt}
os_release=${OS_RELEASE:-/etc/os-release}
codename=$( (. "$os_release" && echo "${VERSION_CODENAME:-}") 2>/dev/null || true)
[ -n "$codename" ] || { echo "deb-src-entries: no VERSION_CODENAME in $os_release" >&2; exit 1; }

stanza_files=()
line_files=()
[ -f "$etc/sources.list" ] && line_files+=("$etc/sources.list")
for f in "$etc"/sources.list.d/*.list; do [ -f "$f" ] && line_files+=("$f"); done
for f in "$etc"/sources.list.d/*.sources; do [ -f "$f" ] && stanza_files+=("$f"); done

# An existing source entry, of either format, is left as it is.
for f in "${line_files[@]}"; do
  grep -qE '^[[:space:]]*deb-src[[:space:]]' "$f" && exit 0
done
for f in "${stanza_files[@]}"; do
  awk 'BEGIN { IGNORECASE = 1 }
       /^[Tt]ypes:/ && / deb-src( |$)/ { found = 1 }
       END { exit found ? 0 : 1 }' "$f" && exit 0
done

for f in "${stanza_files[@]}"; do
  # A stanza is a run of lines up to an empty line; a field's continuation lines start with white space;
  # comment lines are dropped. A stanza is printed when it is enabled, of type deb and of this release.
  awk -v codename="$codename" '
    function flush(   i, keep) {
      keep = types ~ /(^| )deb( |$)/ && enabled !~ /^[Nn][Oo]$/ && suites_match
      if (keep) {
        if (printed) print ""
        print "Types: deb-src"
        for (i = 1; i <= n; i++) print lines[i]
        printed = 1
      }
      n = 0; types = ""; enabled = ""; suites_match = 0; field = ""
    }
    /^#/ { next }
    /^[[:space:]]*$/ { if (n || types != "") flush(); next }
    /^[[:space:]]/ { if (field != "types" && field != "enabled" && field != "architectures") lines[++n] = $0; next }
    {
      name = tolower($0); sub(/:.*/, "", name); field = name
      value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
      if (name == "types") { types = value; next }
      if (name == "enabled") { enabled = value; next }
      if (name == "architectures") next
      if (name == "suites") {
        count = split(value, suites, /[[:space:]]+/)
        for (i = 1; i <= count; i++)
          if (suites[i] == codename || index(suites[i], codename "-") == 1) suites_match = 1
      }
      lines[++n] = $0
    }
    END { if (n || types != "") flush() }
  ' "$f"
done

for f in "${line_files[@]}"; do
  # deb [options] URI suite components...: the suite is the first word after the URI.
  awk -v codename="$codename" '
    /^[[:space:]]*deb[[:space:]]/ {
      line = $0; sub(/^[[:space:]]*deb[[:space:]]+/, "", line)
      rest = line
      if (rest ~ /^\[/) { sub(/^\[[^]]*\][[:space:]]*/, "", rest) }
      split(rest, words, /[[:space:]]+/)
      suite = words[2]
      if (suite == codename || index(suite, codename "-") == 1) print "deb-src " line
    }
  ' "$f"
done
