#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build's tools this
# machine lacks; does nothing when everything is there.
set -eu
need=()
command -v cmake   >/dev/null 2>&1 || need+=(cmake)
command -v g++     >/dev/null 2>&1 || need+=(g++)
command -v gcc     >/dev/null 2>&1 || need+=(gcc)
command -v python3 >/dev/null 2>&1 || need+=(python3)
command -v ninja   >/dev/null 2>&1 || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing missing packages: ${need[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
# tcc compiles the game's huge generated C in a fraction of a second; the
# build falls back to the machine's C compiler where it cannot be had.
if ! command -v tcc >/dev/null 2>&1; then
  { $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq tcc; } ||
    echo "tcc could not be installed: the game is compiled with the machine's C compiler"
fi
