#!/usr/bin/env bash
# Builds the artwork generator and draws every built-in picture into assets/.
# Usage: tools/artwork/generate.sh [--only ui|categories|recipes] [--sheets DIR]
# BUILD_DIR chooses the build folder (default: build/artwork).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/artwork}"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPYRELLO_BUILD_TESTS=OFF -DPYRELLO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target pyrello_artwork
QT_QPA_PLATFORM=offscreen "$build/tools/artwork/pyrello_artwork" --root "$root" "$@"
