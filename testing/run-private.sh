#!/usr/bin/env bash
# Runs one test program with a home, XDG folders, a runtime folder and a temporary folder of its own,
# all removed when it ends: a test never reads or writes the real user's files, nor leaves any behind.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/zq-test.XXXXXX") || exit 1
cleanup() { chmod -R u+rwx "$root" 2>/dev/null; rm -rf "$root"; }
trap cleanup EXIT
trap 'exit 143' TERM INT
mkdir -p "$root"/{home,config,cache,data,state,runtime,tmp}
# The temporary folder is shared like /tmp, so a test that drops to another user can still reach its files.
chmod 755 "$root"
chmod 1777 "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" XDG_DATA_HOME="$root/data" \
       XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp" TEST_TMPDIR="$root/tmp"
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; exit 143' TERM INT
wait "$child"
