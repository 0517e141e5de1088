#!/usr/bin/env bash
# Times strov on generated sources of 2 and 50 million commands against
# reading the same file twice with cat, in the same run.
#     bash bench/strov/run.sh [build folder, default build]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
strov="$(realpath "${1:-$here/../../build}")/bin/strov"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

seconds() {  # best wall time of three runs of the command, in seconds
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    best=$(echo "$start $end $best" | awk '{t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3}')
  done
  echo "$best"
}

for commands in 2000000 50000000; do
  python3 "$here/gen.py" "$commands" > "$work/source.b"
  cat_time=$(seconds cat "$work/source.b" "$work/source.b")
  strov_time=$(seconds "$strov" "$work/source.b")
  peak=$( { /usr/bin/time -f %M "$strov" "$work/source.b" > /dev/null; } 2>&1 | tail -1)
  awk -v n="$commands" -v c="$cat_time" -v s="$strov_time" -v m="$peak" \
      -v size="$(stat -c %s "$work/source.b")" 'BEGIN {
    printf "%9d commands, %6.1f MB source: strov %.3f s, cat twice %.3f s, ratio %.0f, peak memory %.0f MB\n",
           n, size / 1e6, s, c, s / c, m / 1024 }'
done
