#!/usr/bin/env bash
# Times strov on generated sources of 2 and 50 million commands against
# reading the same file twice with cat, in the same run, once a first
# translation of each has been checked.
#     bash bench/strov/run.sh [build folder, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
strov="$(realpath "${1:-$here/../../build}")/bin/strov"
for tool in "$strov"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first (bash tools/build.sh builds the default folder)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. "$here/../timing.sh"

for commands in 2000000 50000000; do
  python3 "$here/gen.py" "$commands" > "$work/source.b"
  # Only a translation that succeeds and writes the whole program is timed.
  if ! "$strov" "$work/source.b" > "$work/source.c"; then
    echo "strov failed on the source of $commands commands" >&2
    exit 1
  fi
  if [ "$(tail -n 2 "$work/source.c")" != $'return 0;\n}' ]; then
    echo "strov wrote no complete program for the source of $commands commands" >&2
    exit 1
  fi
  rm "$work/source.c"
  cat_time=$(best_seconds 3 /dev/null cat "$work/source.b" "$work/source.b")
  strov_time=$(best_seconds 3 /dev/null "$strov" "$work/source.b")
  peak=$( { /usr/bin/time -f %M "$strov" "$work/source.b" > /dev/null; } 2>&1 | tail -1)
  awk -v n="$commands" -v c="$cat_time" -v s="$strov_time" -v m="$peak" \
      -v size="$(stat -c %s "$work/source.b")" 'BEGIN {
    printf "%9d commands, %6.1f MB source: strov %.3f s, cat twice %.3f s, ratio %.0f, peak memory %.0f MB\n",
           n, size / 1e6, s, c, s / c, m / 1024 }'
done
