#!/usr/bin/env bash
# Only for the fuzz build (-DZQ_FUZZ=ON): clang 14 and its runtime (libFuzzer, sanitizers) from the Debian
# archive, on top of what scripts/setup-deps.sh installs.
set -euo pipefail
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
if ! dpkg -s clang-14 libclang-rt-14-dev >/dev/null 2>&1; then
  $sudo_cmd apt-get update
  $sudo_cmd apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev
fi
echo "configure: CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DZQ_FUZZ=ON"
