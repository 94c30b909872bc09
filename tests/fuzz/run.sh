#!/usr/bin/env bash
# Runs the built libFuzzer targets, each for the given number of seconds over
# a copy of its seed corpus, and prints each one's executions, coverage and
# findings. Builds nothing: configure and build the fuzz tree first,
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
#       -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g0 -DNDEBUG" -DPYRELLO_FUZZ=ON
#   cmake --build build/fuzz --target pyrello_fuzz_targets
# (The sanitizer tree, build/asan, builds the same targets over libraries
# without coverage instrumentation: PYRELLO_FUZZ_BIN=build/asan/tests/fuzz/bin.)
# Usage: tests/fuzz/run.sh <seconds> [target...]   (every target of targets/
# when none is named; one that is not built is an error, exit status 1).
# PYRELLO_FUZZ_BIN overrides the folder of the executables, PYRELLO_FUZZ_JOBS
# the number of targets run at once (default 1).
# A crashing input is left in the target's work folder (printed at the end);
# copy it into regressions/<target>/ with the fix.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${PYRELLO_FUZZ_BIN:-$here/../../build/fuzz/tests/fuzz/bin}"
jobs="${PYRELLO_FUZZ_JOBS:-1}"

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 <seconds> [target...]" >&2
    exit 2
fi
seconds="$1"
shift
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in "$here"/targets/*.cpp; do
        name="${source##*/}"
        name="${name%.cpp}"
        [[ "$name" == fuzz_support ]] && continue
        targets+=("$name")
    done
fi
missing=0
for name in "${targets[@]}"; do
    if [[ ! -x "$bin/pyrello_fuzz_$name" ]]; then
        echo "not built: $bin/pyrello_fuzz_$name" >&2
        missing=1
    fi
done
if [[ $missing -ne 0 ]]; then
    echo "build the fuzz tree first (see the top of $0)" >&2
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/pyrello-fuzz.XXXXXX")"
echo "work folder: $work"

run_one() {
    local name="$1"
    local folder="$work/$name"
    mkdir -p "$folder/corpus" "$folder/artifacts"
    cp -r "$here/corpus/$name/." "$folder/corpus/" 2>/dev/null || true
    # Inside the work folder, so anything a harness writes stays in it.
    (cd "$folder" && TMPDIR="$folder" QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS="detect_leaks=1" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        "$bin/pyrello_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$folder/artifacts/" \
        "$folder/corpus" > "$folder/log" 2>&1) || true
}

summary() {
    local name="$1"
    local log="$work/$name/log"
    local runs cov ft findings
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    cov="$(grep -oE '(cov|ft): [0-9]+' "$log" | tail -2 | tr '\n' ' ')"
    findings="$(find "$work/$name/artifacts" -type f | wc -l)"
    printf '%-26s executions %-12s %-24s findings %s\n' "$name" "${runs:-?}" "${cov:-?}" "$findings"
    find "$work/$name/artifacts" -type f -printf '    %p\n'
}

running=0
for name in "${targets[@]}"; do
    run_one "$name" &
    running=$((running + 1))
    if [[ $running -ge $jobs ]]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

for name in "${targets[@]}"; do
    [[ -f "$work/$name/log" ]] && summary "$name"
done
