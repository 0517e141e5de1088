#!/usr/bin/env bash
# Times strov on generated sources of 2 and 50 million commands against
# reading the same file twice with cat, in the same run.
#     bash bench/strov/run.sh [build folder, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
strov="$(realpath "${1:-$here/../../build}")/bin/strov"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. "$here/../timing.sh"

for commands in 2000000 50000000; do
  python3 "$here/gen.py" "$commands" > "$work/source.b"
  cat_time=$(best_seconds 3 /dev/null cat "$work/source.b" "$work/source.b")
  strov_time=$(best_seconds 3 /dev/null "$strov" "$work/source.b")
  peak=$( { /usr/bin/time -f %M "$strov" "$work/source.b" > /dev/null; } 2>&1 | tail -1)
  awk -v n="$commands" -v c="$cat_time" -v s="$strov_time" -v m="$peak" \
      -v size="$(stat -c %s "$work/source.b")" 'BEGIN {
    printf "%9d commands, %6.1f MB source: strov %.3f s, cat twice %.3f s, ratio %.0f, peak memory %.0f MB\n",
           n, size / 1e6, s, c, s / c, m / 1024 }'
done
