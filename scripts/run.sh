#!/usr/bin/env bash
# Installs what is needed, builds Pyrello (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${PYRELLO_BUILD_DIR:-build/release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYRELLO_BUILD_TESTS=OFF -DPYRELLO_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel
exec "$build_dir/src/pyrello" "$@"
