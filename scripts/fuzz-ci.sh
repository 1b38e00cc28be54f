#!/usr/bin/env bash
# CI's fuzzing: builds the fuzz preset, replays each target's seed corpus (from
# the project's writers and fixtures, and test/fuzz/corpus), then fuzzes each
# target briefly. Any crash, sanitizer report or broken property fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ORVA_FUZZ_SECONDS:-20}
jobs=${ORVA_FUZZ_JOBS:-8}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
bin=build/fuzz/fuzz-targets
work=build/fuzz-ci
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1"

one() {
  local t=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/new"
  ORVA_FUZZ_SEEDS="$dir/corpus" "$bin/fuzz_$t" >/dev/null
  if [ -d "test/fuzz/corpus/$t" ]; then cp test/fuzz/corpus/"$t"/* "$dir/corpus/"; fi
  local n; n=$(ls "$dir/corpus" | wc -l)
  if ! "$bin/fuzz_$t" -runs=0 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/replay.log" 2>&1; then
    echo "FAIL $t: replaying its $n corpus files"; tail -40 "$dir/replay.log"; return 1
  fi
  if ! "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/" "$dir/new" "$dir/corpus" >"$dir/fuzz.log" 2>&1; then
    echo "FAIL $t: fuzzing found something"; tail -60 "$dir/fuzz.log"; return 1
  fi
  local runs; runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log" | tail -1)
  echo "ok   $t: replayed $n corpus files, fuzzed ${seconds}s ($runs runs) without a finding"
}
export -f one
export bin work seconds

targets=$(ls "$bin" | sed -n 's/^fuzz_//p' | sort)
echo "=== fuzz: $(echo "$targets" | wc -l) targets, ${seconds}s each, $jobs at once"
status=0
echo "$targets" | xargs -P "$jobs" -I{} bash -c 'one {}' || status=1
n_ok=$(cat "$work"/*/fuzz.log 2>/dev/null | grep -c '^Done' || true)
echo "fuzz: $n_ok passed, $(( $(echo "$targets" | wc -l) - n_ok )) failed"
exit $status
