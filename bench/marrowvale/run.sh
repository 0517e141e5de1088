#!/usr/bin/env bash
# Marrowvale from its game program: the time of each build step (gamec,
# strov, tcc, and gcc -O0 on the same C for comparison), the sizes of what
# they make, then the CPU time per command of a long scripted session and
# of whole winning games for both compiled games (session.py).
#     bash bench/marrowvale/run.sh [BUILD_FOLDER]
# BUILD_FOLDER is a built build folder (default build): its tools/gamec and
# bin/strov are used.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$(dirname "$here")")"
build="$(realpath "${1:-$root/build}")"
for tool in "$build/tools/gamec" "$build/bin/strov"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first (bash tools/build.sh builds the default folder)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# step NAME RUNS COMMAND...: runs the command RUNS times in $work and prints
# the best wall and CPU time and the peak memory of the step.
step() {
  local name="$1" runs="$2"
  shift 2
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -a -f "%e %U %S %M" "$@"
  done
  awk -v name="$name" 'NR == 1 || $1 < best { best = $1; cpu = $2 + $3; peak = $4 }
    END { printf "%-8s %6.2f s wall, %6.2f s CPU, peak memory %5.0f MB\n", name, best, cpu, peak / 1024 }' \
    "$work/time"
  rm -f "$work/time"
}

size() { printf "%-22s %10s bytes\n" "$1" "$(stat -c %s "$2" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')"; }

cd "$work"
step gamec 3 "$build/tools/gamec" -o marrowvale.b "$root/programs/adventure/game/marrowvale.game"
step strov 3 sh -c "'$build/bin/strov' marrowvale.b > marrowvale.c"
games=()
if command -v tcc > /dev/null; then
  step tcc 3 tcc -w -o marrowvale-tcc marrowvale.c
  games+=("$work/marrowvale-tcc")
fi
step "gcc -O0" 1 gcc -O0 -w -o marrowvale-gcc marrowvale.c
games+=("$work/marrowvale-gcc")
size "Brainfuck source" marrowvale.b
size "generated C" marrowvale.c
for game in "${games[@]}"; do
  size "game ${game##*-}" "$game"
done
python3 "$here/session.py" "${games[@]}"
