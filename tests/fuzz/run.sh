#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s).
# Usage: tests/fuzz/run.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}; shift || true
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang libclang-rt-dev)"; exit 1; }
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_BENCH=OFF >/dev/null
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for f in "$root"/tests/fuzz/fuzz_*.cpp; do [[ -e "$f" ]] && targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
    cmake --build "$build" --target "$t"
    corpus="$build/corpus/$t"; mkdir -p "$corpus"
    seeds="$root/tests/fuzz/seeds/$t"
    echo "== $t for ${seconds}s"
    dict="$root/tests/fuzz/$t.dict"
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len=400000 $( [[ -f "$dict" ]] && echo "-dict=$dict" ) \
        "$corpus" $( [[ -d "$seeds" ]] && echo "$seeds" )
done
