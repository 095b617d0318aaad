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
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  ctest --preset asan
  echo "sanitizer tests done in $(( $(date +%s) - start )) s"
fi
