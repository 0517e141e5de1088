#!/usr/bin/env bash
# Times caskel on heavy programs against the same program translated by
# strov and compiled with cc -O2 (the ratio caskel / compiled is taken in
# the same run), beside caskel without machine code (the test build's
# --instructions; "n/a" where that build is missing); checks that all of
# them write the same output. Each is timed best of three.
#     bash bench/caskel/run.sh [build folder, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../../build}")"
caskel="$build/bin/caskel"
caskel_test="$build/tests/caskel_test"
strov="$build/bin/strov"
for tool in "$caskel" "$strov"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first (bash tools/build.sh builds the default folder)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. "$here/../timing.sh"

# feed INPUT COMMAND...: COMMAND with INPUT as its standard input, opened
# anew for every run.
feed() {
  local input="$1"
  shift
  "$@" < "$input"
}

# The Mandelbrot set, the Towers of Hanoi and the nested counting loops,
# then programs in the shapes compilers give: numbers and arrays as rows
# of records walked by strided scans.
python3 "$here/mandel.py" > "$work/mandel.b"
python3 "$here/hanoi.py" > "$work/hanoi.b"
cp "$here/loops.b" "$work/loops.b"
python3 "$here/mandelrec.py" > "$work/mandelrec.b"
python3 "$here/factor.py" > "$work/factor.b"
python3 "$here/sortsieve.py" > "$work/sortsieve.b"
python3 "$here/selfint.py" > "$work/selfint.b"
# Then shapes of hand-written programs: counted loops that clear a cell on
# every pass, delay nests between frames, counting loops nested deep.
python3 "$here/primes.py" > "$work/primes.b"
python3 "$here/bounce.py" > "$work/bounce.b"
python3 "$here/nest.py" > "$work/nest.b"
for name in mandel hanoi loops mandelrec sortsieve primes bounce nest; do
  : > "$work/$name.in"
done
echo 2147483647 > "$work/factor.in"
# The self-interpreter runs the Towers of Hanoi for 7 disks.
python3 "$here/hanoi.py" 7 7 > "$work/guest.b"
{ cat "$work/guest.b"; printf '!'; } > "$work/selfint.in"

printf '%-10s %9s %9s %8s %12s\n' program caskel compiled ratio "no mach.code"
for name in mandel hanoi loops mandelrec factor sortsieve selfint primes bounce nest; do
  source="$work/$name.b"
  input="$work/$name.in"
  "$strov" "$source" > "$work/$name.c"
  cc -O2 -w -o "$work/$name" "$work/$name.c"

  caskel_time=$(best_seconds 3 "$work/out" feed "$input" "$caskel" "$source")
  cp "$work/out" "$work/caskel.out"
  compiled_time=$(best_seconds 3 "$work/out" feed "$input" "$work/$name")
  cmp -s "$work/out" "$work/caskel.out" || { echo "$name: compiled output differs"; exit 1; }
  instructions_time=n/a
  if [ -x "$caskel_test" ]; then
    instructions_time=$(best_seconds 3 "$work/out" feed "$input" "$caskel_test" --instructions "$source")
    cmp -s "$work/out" "$work/caskel.out" || { echo "$name: output without machine code differs"; exit 1; }
  fi
  case "$name" in
    factor)
      [ "$(cat "$work/caskel.out")" = "2147483647: 2147483647" ] || { echo "factor: wrong factors"; exit 1; } ;;
    selfint)
      "$caskel" "$work/guest.b" | cmp -s - "$work/caskel.out" || { echo "selfint: differs from its guest"; exit 1; } ;;
  esac

  awk -v n="$name" -v c="$caskel_time" -v k="$compiled_time" -v i="$instructions_time" 'BEGIN {
    printf "%-10s %7.3f s %7.3f s %8.2f %10s %s\n", n, c, k, c / k,
           i == "n/a" ? i : sprintf("%.3f", i), i == "n/a" ? " " : "s" }'
done
