#!/usr/bin/env bash
# Runs a command on the current X display under the openbox window manager, as on a user's desktop:
# stacking, transient dialogs, focus and moves are then the manager's, not the bare server's.
set -u
openbox --sm-disable >"${TMPDIR:-/tmp}/openbox.log" 2>&1 &
wm=$!
stop() { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }
trap 'stop; exit 143' TERM INT
# The manager is ready once it named itself on the root window.
for _ in $(seq 1 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; stop; exit 143' TERM INT
wait "$child"
status=$?
stop
exit $status
