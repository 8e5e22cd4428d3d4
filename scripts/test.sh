#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# A second pass runs the suites under AddressSanitizer + UBSan unless
# TARNWICK_SKIP_SANITIZERS=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

run_suite() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== build and test"
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# On a small CI machine the second build would not fit the time budget.
if [[ "${CI:-}" == true && $jobs -lt 4 && -z "${TARNWICK_SKIP_SANITIZERS:-}" ]]; then
    echo "== skipping the sanitizer pass on a ${jobs}-core CI machine"
    TARNWICK_SKIP_SANITIZERS=1
fi

if [[ "${TARNWICK_SKIP_SANITIZERS:-0}" != 1 ]]; then
    echo "== build and test with AddressSanitizer + UBSan"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_BENCH=OFF
fi
