#!/usr/bin/env bash
# Runs the libFuzzer targets of test/fuzz for as long as one asks and keeps what
# they find.
#
#   scripts/fuzz.sh [-t SECONDS] [-j PARALLEL] [-o FOLDER] [TARGET...]
#
# -t  seconds of fuzzing for each target (default 600)
# -j  targets fuzzed at once (default 4)
# -o  the folder that keeps the findings (default build/fuzz-findings/<date>-<time>)
# TARGET: names without "fuzz_" (default: every target that the fuzz preset builds)
#
# The folder gets, for each target, corpus/ (its seeds, then every input that
# reached new code), the crash, leak, timeout and slow-unit files of any
# finding, and log.txt; summary.txt lists each target's executions per second,
# time, corpus size and findings. Exit status 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
parallel=4
out=""
while getopts "t:j:o:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -n "$out" ] || out="build/fuzz-findings/$(date +%Y%m%d-%H%M%S)"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${ORVA_BUILD_JOBS:-$(nproc)}" >/dev/null
bin=build/fuzz/fuzz-targets
if [ $# -eq 0 ]; then
  set -- $(ls "$bin" | sed -n 's/^fuzz_//p' | sort)
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_one() {
  local t=$1 dir="$out/$1"
  mkdir -p "$dir/corpus"
  ORVA_FUZZ_SEEDS="$dir/corpus" "$bin/fuzz_$t" >/dev/null
  if [ -d "test/fuzz/corpus/$t" ]; then cp -n test/fuzz/corpus/"$t"/* "$dir/corpus/" 2>/dev/null || true; fi
  local start end status=0
  start=$(date +%s)
  "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log.txt" 2>&1 || status=$?
  end=$(date +%s)
  local runs execs found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log.txt" | tail -1)
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log.txt" | tail -1)
  found=$(ls "$dir" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-' || true)
  printf '%-20s %8s exec/s %10s runs %5ss %6s corpus  findings: %s%s\n' "$t" "${execs:-?}" "${runs:-?}" \
    $((end - start)) "$(ls "$dir/corpus" | wc -l)" "$found" "$([ $status -ne 0 ] && echo ' (stopped on a finding)')"
}
export -f run_one
export out bin seconds

printf '%s\n' "$@" | xargs -P "$parallel" -I{} bash -c 'run_one {}' | tee "$out/summary.txt"
echo "findings and corpora: $out"
! grep -qE 'findings: [1-9]' "$out/summary.txt"
