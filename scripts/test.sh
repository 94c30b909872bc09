#!/usr/bin/env bash
# Installs what is needed, builds the project with its tests and runs them all with CTest.
# With --sanitize the build (under build/asan, with clang) has the address, leak
# and undefined-behaviour sanitizers, and any finding fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=OFF
default_dir=build/test
deps=()
if [[ "${1:-}" == "--sanitize" ]]; then
  sanitize=ON
  default_dir=build/asan
  deps=(--sanitize)
fi
bash scripts/install-deps.sh "${deps[@]}"
# The identity provider of the sign-in tests, exactly as its lockfile pins it.
npm ci --prefix tests/support/identity_provider --no-audit --no-fund --loglevel=error
build_dir=${PYRELLO_BUILD_DIR:-$default_dir}
# Optimised lightly, and without debug information except the line tables the
# sanitizers' reports name: most of a build's time went into those.
flags="-O1 -DNDEBUG"
compiler=()
if [[ "$sanitize" == ON ]]; then
  # clang instruments in less than half the time GCC takes, and its programs
  # carry a seventh of the relocations, so each test starts sooner.
  flags="-O1 -gline-tables-only -DNDEBUG"
  compiler=(-DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S . -B "$build_dir" -G Ninja "${compiler[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
  -DPYRELLO_BUILD_BENCH=OFF -DPYRELLO_SANITIZE="$sanitize"
cmake --build "$build_dir" --parallel
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
