#!/usr/bin/env bash
# Sets up the machine, builds the release and the sanitizer presets, and runs
# every test of the first two and the threaded tests under ThreadSanitizer.
# Ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
status=0
for preset in release asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
