#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (headless).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
# Each phase reports its wall time and the CPU (user + system) of its processes: CI's budget
# is counted in CPU-minutes. `times` runs in this shell, not in a command substitution, so that
# it sees this shell's finished children.
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
phase_cpu=0
phase_done() {
  times > "$cpu_file"
  local now
  now=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t }' "$cpu_file")
  echo "$1 done in $(( $(date +%s) - start )) s, $(awk -v c=$(( now - phase_cpu )) 'BEGIN { printf "%.1f", c / 60 }') CPU-minutes"
  phase_cpu=$now
}
start=$(date +%s)
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release
phase_done "release build and tests"
if [ "${LIDOMERE_SKIP_ASAN:-0}" != 1 ]; then
  start=$(date +%s)
  # Framework, platform and the whole-game walkthrough under ASan+UBSan, drawing on the
  # release build's resources; the content tests have run above. A failed test runs up to twice
  # more: the leak checker's own tracer sometimes crashes while it stops the GL driver's threads
  # at exit ("Tracer caught signal 11"), about one test in 200 a run and now and then the same
  # test twice, which is no fault of the test; a real failure fails all three times.
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ctest --preset sanitize
  phase_done "sanitizer build and tests"
fi
if [ "${LIDOMERE_SKIP_FUZZ:-0}" != 1 ]; then
  start=$(date +%s)
  # Every reader of outside input under libFuzzer for a few seconds each, from its seed corpus.
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  tools/fuzz.sh "${LIDOMERE_FUZZ_SECONDS:-3}"
  phase_done "fuzz build and fuzzing"
fi
