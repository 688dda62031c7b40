#!/usr/bin/env python3
# mpv's exact seek, timed as corvex-bench times ours: from sending the seek until mpv's
# "playback-restart" event. Run under xvfb-run -a; prints one JSON line per run.
#   xvfb-run -a python3 mpv_seek.py FILE SECONDS [RUNS]
import json
import os
import socket
import subprocess
import sys
import time


def main():
    keyframes = "--keyframes" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--keyframes"]
    path, to = args[0], float(args[1])
    runs = int(args[2]) if len(args) > 2 else 1
    flags = "absolute+keyframes" if keyframes else "absolute+exact"
    for run in range(runs):
        sock_path = f"/tmp/mpv-seek-{os.getpid()}-{run}.sock"
        player = subprocess.Popen(
            ["mpv", "--no-config", "--vo=gpu", "--gpu-context=x11egl", "--ao=null", "--start=0",
             "--hr-seek=no" if keyframes else "--hr-seek=yes",
             "--keep-open=yes", f"--input-ipc-server={sock_path}", path],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(500):
            if os.path.exists(sock_path):
                break
            time.sleep(0.01)
        conn = socket.socket(socket.AF_UNIX)
        conn.connect(sock_path)
        conn.settimeout(30)
        pending = b""

        def wait_for(event):
            nonlocal pending
            while True:
                while b"\n" not in pending:
                    pending += conn.recv(65536)
                line, pending = pending.split(b"\n", 1)
                if json.loads(line).get("event") == event:
                    return

        # As corvex-bench does: the first frame, 300 ms of play, then the seek.
        wait_for("playback-restart")
        time.sleep(0.3)
        start = time.perf_counter()
        conn.sendall((json.dumps({"command": ["seek", to, flags]}) + "\n").encode())
        wait_for("playback-restart")
        print(json.dumps({"mpv_seek_ms": round((time.perf_counter() - start) * 1000, 1), "to_s": to,
                          "keyframes": keyframes}))
        conn.sendall(b'{"command":["quit"]}\n')
        player.wait(timeout=30)
        conn.close()


if __name__ == "__main__":
    main()
