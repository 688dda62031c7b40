#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $ZQ_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZQ_BUILD_TYPE:-RelWithDebInfo}
cmake --build "$build" -j "$(nproc)"
