#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# A second pass runs the suites under AddressSanitizer + UBSan unless
# TARNWICK_SKIP_SANITIZERS=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

build() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

run_suite() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

echo "== build and test"
# A file that includes a layer above its own would build, against the design.
python3 "$root/scripts/check-layers.py" "$root/src"
# Line tables only: enough for readable stack traces, a fraction of the disk.
build "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
# A file the build read from a package the list does not install would fail on a new machine.
python3 "$root/scripts/check-packages.py" "$root/build/test"
run_suite "$root/build/test"

# On a small CI machine the second build would not fit the time budget.
if [[ "${CI:-}" == true && $jobs -lt 4 && -z "${TARNWICK_SKIP_SANITIZERS:-}" ]]; then
    echo "== skipping the sanitizer pass on a ${jobs}-core CI machine"
    TARNWICK_SKIP_SANITIZERS=1
fi

if [[ "${TARNWICK_SKIP_SANITIZERS:-0}" != 1 ]]; then
    echo "== build and test with AddressSanitizer + UBSan"
    if [[ "${CI:-}" == true ]]; then
        # CI machines have little disk; the first build's objects are no longer
        # needed, its test artefacts are kept.
        find "$root/build/test" \( -name '*.o' -o -name '*.a' \) -delete
    fi
    build "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite "$root/build/asan"
fi
