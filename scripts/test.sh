#!/usr/bin/env bash
# Installs what is needed, builds the project with its tests and runs them all with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${PYRELLO_BUILD_DIR:-build/test}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYRELLO_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
