#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (headless).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
start=$(date +%s)
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release
echo "release tests done in $(( $(date +%s) - start )) s"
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
  echo "sanitizer tests done in $(( $(date +%s) - start )) s"
fi
if [ "${LIDOMERE_SKIP_FUZZ:-0}" != 1 ]; then
  start=$(date +%s)
  # Every reader of outside input under libFuzzer for a few seconds each, from its seed corpus.
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  tools/fuzz.sh "${LIDOMERE_FUZZ_SECONDS:-3}"
  echo "fuzzing done in $(( $(date +%s) - start )) s"
fi
