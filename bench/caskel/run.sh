#!/usr/bin/env bash
# Times caskel on three heavy programs against Debian's beef interpreter
# and against the same program translated by strov and compiled with cc -O2,
# and checks that all three write the same output.
#     bash bench/caskel/run.sh [build folder, default build]
# beef is a benchmark tool only; the script installs it when it is missing.
# beef is run once a program (it takes minutes), the others best of three.
# The programs write plain ASCII: beef leaves out NUL bytes and writes other
# bytes that are no UTF-8 text as a notice.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../../build}")"
caskel="$build/bin/caskel"
strov="$build/bin/strov"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! command -v beef > /dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq beef > /dev/null
fi

. "$here/../timing.sh"

python3 "$here/mandel.py" > "$work/mandel.b"
python3 "$here/hanoi.py" > "$work/hanoi.b"
cp "$here/loops.b" "$work/loops.b"

for name in mandel hanoi loops; do
  source="$work/$name.b"
  "$strov" "$source" > "$work/$name.c"
  cc -O2 -w -o "$work/$name" "$work/$name.c"

  caskel_time=$(best_seconds 3 "$work/out" "$caskel" "$source")
  cp "$work/out" "$work/caskel.out"
  compiled_time=$(best_seconds 3 "$work/out" "$work/$name")
  cmp -s "$work/out" "$work/caskel.out" || { echo "$name: compiled output differs"; exit 1; }
  beef_time=$(best_seconds 1 "$work/out" beef "$source")
  cmp -s "$work/out" "$work/caskel.out" || { echo "$name: beef output differs"; exit 1; }

  awk -v n="$name" -v c="$caskel_time" -v k="$compiled_time" -v b="$beef_time" 'BEGIN {
    printf "%-7s caskel %7.3f s   beef %8.3f s (%6.1f times caskel)   compiled %6.3f s (caskel %4.1f times it)\n",
           n, c, b, b / c, k, c / k }'
done
