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
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300 || status=$?
if [[ $status -ne 0 && -f Testing/Temporary/LastTest.log ]]; then
  # The failures again at the end, where a log cut to its last lines still shows them.
  echo "== What the failed tests reported =="
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$0; n=0; left=0; delete lines; next}
       /^Test Failed\./{print name; for (i = 1; i <= n; i++) print lines[i]; next}
       /: Failure$|Sanitizer|runtime error|\[  FAILED  \]/{left=8}
       left > 0 && n < 80 {lines[++n] = substr($0, 1, 400); left--}' Testing/Temporary/LastTest.log | tail -n 150
fi
exit "$status"
