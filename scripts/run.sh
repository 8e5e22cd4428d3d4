#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick (Release) and starts it.
# Extra arguments go to the app, e.g. scripts/run.sh -page Settings
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTARNWICK_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target tarnwick
exec "$root/build/release/src/app/tarnwick" "$@"
