#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the fuzz targets of a build tree: first every regression case once, then each target for
# a set time from a corpus seeded with the golden games (the settings reader: the settings files of
# fuzz/seeds/) and the regression cases.
# Usage: fuzz/run.sh BUILD_DIR SECONDS_EACH
# A finding is left in BUILD_DIR/fuzz-findings/; copy it into fuzz/regressions/TARGET/ once fixed.
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/../tests/golden
bin=$build/fuzz
work=$build/fuzz-work
findings=$build/fuzz-findings
targets=(script game info settings)
rm -rf "$work/seed-script" "$work/seed-game" "$work/seed-info" "$work/seed-settings"
mkdir -p "$findings"
for target in "${targets[@]}"; do mkdir -p "$work/seed-$target" "$work/corpus-$target"; done

# The seeds are made afresh each time so that they follow the golden games as they change; the
# edge cases in fuzz/seeds/ start both targets at the rules' corners.
cp "$golden"/*.script "$here"/seeds/*.script "$work/seed-script/"
"$bin/make_game_corpus" "$work/seed-game" "$golden"/*.script "$here"/seeds/*.script
# The recording information reads scripts too, and recordings with their comments: whole, cut and hostile.
cp "$golden"/*.script "$here"/seeds/*.script "$here"/seeds/*.rec "$work/seed-info/"
cp "$here"/seeds/*.settings "$work/seed-settings/"

status=0
for target in "${targets[@]}"; do
  regressions=("$here/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "fuzz: replaying ${#regressions[@]} regression case(s) of fuzz_$target"
    "$bin/fuzz_$target" "${regressions[@]}" >"$work/regressions-$target.log" 2>&1 || {
      cat "$work/regressions-$target.log" >&2; echo "fuzz: a regression case of fuzz_$target fails" >&2; status=1; }
  fi
done

for target in "${targets[@]}"; do
  echo "fuzz: fuzz_$target for ${seconds}s"
  # The first directory receives what the run finds new; the others only seed it.
  corpora=("$work/corpus-$target" "$work/seed-$target")
  [ -d "$here/regressions/$target" ] && corpora+=("$here/regressions/$target")
  # -rss_limit_mb leaves room for AddressSanitizer's quarantine; -timeout catches a game that hangs.
  if ! "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "${corpora[@]}" >"$work/fuzz-$target.log" 2>&1; then
    tail -n 60 "$work/fuzz-$target.log" >&2
    echo "fuzz: fuzz_$target found a fault; the input is in $findings/" >&2
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "$work/fuzz-$target.log" | sed "s/^/fuzz_$target /"
  grep -E '^#[0-9]+[[:space:]]+DONE' "$work/fuzz-$target.log" | sed "s/^/fuzz_$target /" || true
done
exit $status
