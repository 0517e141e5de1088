#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build's tools this
# machine lacks; does nothing when everything is there. With --tests it
# also installs what the tests need beyond the build: clang.
set -eu
for_tests=no
case "${1-}" in
  --tests) for_tests=yes ;;
  "") ;;
  *) echo "usage: tools/deps.sh [--tests]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
need=()
command -v cmake   >/dev/null 2>&1 || need+=(cmake)
command -v g++     >/dev/null 2>&1 || need+=(g++)
command -v gcc     >/dev/null 2>&1 || need+=(gcc)
command -v python3 >/dev/null 2>&1 || need+=(python3)
command -v ninja   >/dev/null 2>&1 || need+=(ninja-build)
# clang makes caskel's sanitized test build, with its sanitizer libraries.
[ "$for_tests" = no ] || command -v clang++ >/dev/null 2>&1 || need+=(clang libclang-rt-dev)

# tcc compiles the game's huge generated C in a fraction of a second; the
# build falls back to the machine's C compiler where it cannot be had.
# A failed install is remembered in the build folder, so that it is not
# tried again on every build (remove the file to try again).
tcc_marker=build/tcc-unavailable
want_tcc=no
command -v tcc >/dev/null 2>&1 || [ -f "$tcc_marker" ] || want_tcc=yes

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
can_install=yes
[ ${#sudo_cmd[@]} -eq 0 ] || command -v sudo >/dev/null 2>&1 || can_install=no
# env carries the setting past sudo, which would drop it from the caller's
# environment.
apt_get() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

[ ${#need[@]} -eq 0 ] && [ "$want_tcc" = no ] && exit 0
if [ "$can_install" = no ]; then
  if [ ${#need[@]} -gt 0 ]; then
    echo "Missing: ${need[*]}; installing them takes root or sudo, and this machine has no sudo" >&2
    exit 1
  fi
  mkdir -p build
  touch "$tcc_marker"
  echo "tcc is not installed, and installing it takes root or sudo, which this machine lacks:"
  echo "the game is compiled with the machine's C compiler (not tried again while $tcc_marker exists)"
  exit 0
fi

[ ${#need[@]} -eq 0 ] ||
  echo "Installing from Debian's packages the build tools this machine lacks: ${need[*]}"
[ "$want_tcc" = no ] ||
  echo "Installing tcc from Debian's packages: it compiles the game's C in a fraction of a second"

# The package tools' own lines go to a log, shown only when a step fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() { "$@" >>"$log" 2>&1; }
show_log() { sed 's/^/  /' "$log" >&2; }

index_ready=yes
quietly apt_get update -qq || index_ready=no
if [ ${#need[@]} -gt 0 ]; then
  if [ "$index_ready" = no ]; then
    echo "The package index could not be refreshed; missing: ${need[*]}" >&2
    show_log
    exit 1
  fi
  if ! quietly apt_get install -y -qq "${need[@]}"; then
    echo "Installing ${need[*]} failed:" >&2
    show_log
    exit 1
  fi
fi
if [ "$want_tcc" = yes ]; then
  if [ "$index_ready" = no ] || ! quietly apt_get install -y -qq tcc; then
    show_log
    mkdir -p build
    touch "$tcc_marker"
    echo "tcc could not be installed: the game is compiled with the machine's C compiler"
    echo "(not tried again while $tcc_marker exists)"
  fi
fi
