#!/usr/bin/env bash
# Builds everything and starts the main job.
set -eu
cd "$(dirname "$0")/.."
bash tools/build.sh
exec build/bin/marrowvale
