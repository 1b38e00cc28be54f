#!/usr/bin/env bash
# Lists the folders whose headers each folder includes, and fails when folders
# include each other in a circle (a needs b, b needs ... a): the folders must
# stay in a line, each building only on those below it.
#
# A folder is one library or program: common/<name>, libs/<name>,
# orvalux/<name>, sources/<name>, or a top-level program folder. Tests and
# benchmarks sit above everything and are left out. An include is matched to
# the project header whose path ends with it, preferring the including folder.
set -euo pipefail
cd "$(dirname "$0")/.."

roots=()
for r in common libs orvalux sources talvex formattool pictureport tools; do
  [ -d "$r" ] && roots+=("$r")
done

headers=$(find "${roots[@]}" -type f \( -name '*.h' -o -name '*.hpp' \) | sort)
includes=$(find "${roots[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 |
  xargs -0 grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' || true)

edges=$(awk -v headers="$headers" '
  function folder(p,   n, a) {
    n = split(p, a, "/")
    if (a[1] == "common" || a[1] == "libs" || a[1] == "orvalux" || a[1] == "sources") return a[1] "/" a[2]
    return a[1]
  }
  BEGIN {
    nh = split(headers, h, "\n")
  }
  {
    file = $0; sub(/:.*/, "", file)
    inc = $0; sub(/^[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]/, "", inc); sub(/[">].*/, "", inc)
    while (inc ~ /^\.\.?\//) sub(/^\.\.?\//, "", inc)
    from = folder(file)
    best = ""
    for (i = 1; i <= nh; i++) {
      if (h[i] == inc || substr(h[i], length(h[i]) - length(inc)) == "/" inc) {
        if (folder(h[i]) == from) { best = ""; break }
        if (best == "") best = folder(h[i])
      }
    }
    if (best != "" && best != from) print from, best
  }' <<<"$includes" | sort -u)

echo "Include dependencies between folders:"
awk '{ deps[$1] = deps[$1] " " $2 } END { for (f in deps) print "  " f ":" deps[f] }' <<<"$edges" | sort

if ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "FAILED: folders include each other in a circle:"
  echo "$loop" | sed 's/^tsort: -: //; s/^tsort: //; s/^/  /'
  exit 1
fi
echo "No cycle between folders."
