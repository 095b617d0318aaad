#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset for SECONDS each (default 3) on a copy of its seed
# corpus, so new finds never land in the source tree. A crash, a sanitizer report or a leak
# stops the run with status 1; the input that did it is saved as crash-* in the build folder.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]   (after: cmake --preset fuzz && cmake --build --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(save data scene script puzzles cloud server)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
out=build-fuzz/fuzz-runs
mkdir -p "$out"
for t in "${targets[@]}"; do
  work=$(mktemp -d "$out/$t-XXXXXX")
  cp tests/fuzz/corpus/"$t"/* "$work"/
  echo "fuzz: $t for ${seconds} s"
  build-fuzz/tests/fuzz/"$t"_fuzz -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/$t-" "$work" 2>"$out/$t.log" || {
    tail -n 40 "$out/$t.log"
    echo "fuzz: $t failed; the input is in $out/$t-crash-* (or leak-*, timeout-*)" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$out/$t.log" | sed "s/^/fuzz: $t: /"
  rm -rf "$work"
done
