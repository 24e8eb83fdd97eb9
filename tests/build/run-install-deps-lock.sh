#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: scripts/install-deps.sh waits for the package manager's locks. Its apt-get, dpkg-query, sudo
# and sleep are stand-ins on the PATH: every package is missing, and apt-get finds the lists' lock held for
# its first calls (as when an update runs in the background), then gets it. The script must ask apt-get to
# wait for dpkg's lock itself, try again after a pause while a lock is held, and give up at once on any
# other failure. $1 (the program) is not used.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() { echo "install-deps-lock: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
exit 1
STAND_IN
cat >"$work/bin/sudo" <<'STAND_IN'
#!/bin/sh
exec "$@"
STAND_IN
cat >"$work/bin/sleep" <<'STAND_IN'
#!/bin/sh
echo "sleep $*" >>"$FAKE_LOG"
STAND_IN
# Held for the first $LOCKED calls; then, with FAIL_INSTALL, an install that fails for another reason.
cat >"$work/bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
calls=$(grep -c '^apt-get' "$FAKE_LOG")
if [ "$calls" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
case " $* " in *" install "*) [ -n "${FAIL_INSTALL:-}" ] && { echo "E: Unable to locate package cmake" >&2; exit 100; } ;; esac
exit 0
STAND_IN
chmod +x "$work/bin/"*

run_script() {
  : >"$work/log"
  status=0
  env PATH="$work/bin:$PATH" FAKE_LOG="$work/log" "$@" "$root/scripts/install-deps.sh" build \
    >"$work/out" 2>"$work/err" || status=$?
}

# Two calls find the lists locked: the update is tried a third time, 30 s after each, then the install.
run_script env LOCKED=2
[ "$status" -eq 0 ] || fail "exit $status: $(cat "$work/err")"
# (The install names the build group's packages, whatever they are: only how it is called matters here.)
expected="apt-get -o DPkg::Lock::Timeout=600 update -qq
sleep 30
apt-get -o DPkg::Lock::Timeout=600 update -qq
sleep 30
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends"
[ "$(sed -E 's/(--no-install-recommends) .*/\1/' "$work/log")" = "$expected" ] || fail "the calls were:
$(cat "$work/log")"
[ "$(grep -c 'apt is busy, trying again in 30 s' "$work/err")" -eq 2 ] || fail "no word of the wait: $(cat "$work/err")"

# Any other failure is not waited for: one call, and the script fails.
run_script env LOCKED=0 FAIL_INSTALL=1
[ "$status" -ne 0 ] || fail "a failed install was taken for a success"
[ "$(grep -c '^apt-get .* install ' "$work/log")" -eq 1 ] || fail "a failed install was tried again: $(cat "$work/log")"
! grep -q '^sleep' "$work/log" || fail "a failure that is no lock was waited for"
grep -q 'Unable to locate package' "$work/err" || fail "apt's own message was not shown"
echo "install-deps-lock: the install waits while apt's locks are held, and no longer"
