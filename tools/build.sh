#!/usr/bin/env bash
# Configures and builds everything into build/, in parallel.
# --tests also installs what the tests need beyond the build (clang).
set -eu
cd "$(dirname "$0")/.."
bash tools/deps.sh "$@"
if [ -f build/CMakeCache.txt ]; then
  # Configured before, with whatever generator: looks again for the tools
  # installed since (clang++, tcc).
  cmake build >/dev/null
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --parallel "$(nproc)"
