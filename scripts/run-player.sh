#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the player with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$root/build}
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
exec "$build/bin/QuorvelPlayerForMac" "$@"
