#!/usr/bin/env bash
# Runs each tool given with --help: exit 0, its usage on standard output.
set -u
fail=0
for exe in "$@"; do
  name=$(basename "$exe")
  out=$(QT_QPA_PLATFORM=offscreen "$exe" --help 2>/dev/null)
  rc=$?
  if [ $rc -ne 0 ]; then echo "FAILED: $name --help exits $rc"; fail=1; fi
  case "$out" in
    "usage: $name"*) ;;
    *) echo "FAILED: $name --help does not start with its usage: $out"; fail=1 ;;
  esac
done
exit $fail
