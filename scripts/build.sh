#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $ZQ_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$root/build}
# ZQ_SANITIZE=address (address + undefined behaviour) or ZQ_SANITIZE=thread: a sanitizer build; give it
# its own ZQ_BUILD_DIR.
sanitize=()
case "${ZQ_SANITIZE:-}" in
  "") ;;
  address) sanitize=(-DZQ_SANITIZE=ON -DZQ_SANITIZE_THREAD=OFF) ;;
  thread) sanitize=(-DZQ_SANITIZE=OFF -DZQ_SANITIZE_THREAD=ON) ;;
  *) echo "ZQ_SANITIZE is address or thread" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZQ_BUILD_TYPE:-RelWithDebInfo} "${sanitize[@]}"
cmake --build "$build" -j "$(nproc)"
