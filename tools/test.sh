#!/usr/bin/env bash
# Builds everything and runs every test.
set -eu
cd "$(dirname "$0")/.."
bash tools/build.sh --tests
# A build configured before clang++ was there finds it now; one that still
# lacks the sanitized build would leave its tables out in silence.
if [ ! -x build/tests/caskel_sanitized ]; then
  echo "clang++ was not found: caskel's sanitized test build is missing (tools/deps.sh --tests installs clang)" >&2
  exit 1
fi
# From inside build/: with --test-dir this ctest announces the folder first.
cd build
ctest --output-on-failure --parallel "$(nproc)"
