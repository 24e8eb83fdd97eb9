#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the source lists that `scripts/install-deps.sh windows` adds for apt-get source are the
# machine's own entries of its release with deb-src, and nothing when the machine has source lists already.
# Each case is a made-up /etc/apt and /etc/os-release; $1 (the program) is not used.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
derive=$here/../../scripts/deb-src-entries.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# case NAME EXPECTED_OUTPUT: runs the script on $work/NAME (an apt folder) with $work/NAME.os-release.
check() {
  local name=$1 expected=$2 actual
  cases=$((cases + 1))
  actual=$(OS_RELEASE="$work/$name.os-release" "$derive" "$work/$name")
  if [ "$actual" != "$expected" ]; then
    echo "FAIL $name"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
# apt NAME: a fresh apt folder for a case, of release bookworm.
apt() {
  mkdir -p "$work/$1/sources.list.d"
  printf 'ID=debian\nVERSION_CODENAME=bookworm\n' >"$work/$1.os-release"
}

# deb822 stanzas of the release come back as deb-src with their fields (a key block's continuation lines
# too), without comments and architectures; a disabled stanza and a vendor's own suite are left out.
apt stanzas
cat >"$work/stanzas/sources.list.d/debian.sources" <<'EOF'
# The archive
Types: deb
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Architectures: amd64
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 key
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
Enabled: no
URIs: http://off.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://archive.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cat >"$work/stanzas/sources.list.d/vendor.sources" <<'EOF'
Types: deb
URIs: http://vendor.example/apt
Suites: nodistro
Components: main
EOF
check stanzas 'Types: deb-src
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 key
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://archive.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

# One-line entries of the release come back as deb-src lines, their options kept; a commented source line
# is no source list, and a vendor's suite that only contains the codename is not the release's.
apt lines
cat >"$work/lines/sources.list" <<'EOF'
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://archive.example/debian bookworm main
# deb-src http://archive.example/debian bookworm main
deb http://archive.example/debian-security bookworm-security main contrib
deb http://vendor.example/apt cloud-sdk-bookworm main
EOF
check lines 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://archive.example/debian bookworm main
deb-src http://archive.example/debian-security bookworm-security main contrib'

# Source lists the machine has already, in either format, are left alone: nothing is printed.
apt has-line
printf 'deb http://archive.example/debian bookworm main\n' >"$work/has-line/sources.list"
printf 'deb-src http://archive.example/debian bookworm main\n' >"$work/has-line/sources.list.d/src.list"
check has-line ''
apt has-stanza
printf 'Types: deb deb-src\nURIs: http://archive.example/debian\nSuites: bookworm\nComponents: main\n' \
  >"$work/has-stanza/sources.list.d/debian.sources"
check has-stanza ''

# A machine whose release has no code name gets no entries made up for it: the script fails.
apt no-codename
printf 'ID=debian\n' >"$work/no-codename.os-release"
cases=$((cases + 1))
if OS_RELEASE="$work/no-codename.os-release" "$derive" "$work/no-codename" >/dev/null 2>&1; then
  echo "FAIL no-codename: succeeded"
  failures=$((failures + 1))
else
  echo "ok   no-codename"
fi

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
