#!/usr/bin/env bash
# Builds everything and runs every test.
set -eu
cd "$(dirname "$0")/.."
bash tools/build.sh
# From inside build/: with --test-dir this ctest announces the folder first.
cd build
ctest --output-on-failure --parallel "$(nproc)"
