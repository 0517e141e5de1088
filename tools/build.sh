#!/usr/bin/env bash
# Configures (once) and builds everything into build/, in parallel.
set -eu
cd "$(dirname "$0")/.."
bash tools/deps.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)"
