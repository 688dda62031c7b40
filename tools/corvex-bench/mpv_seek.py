#!/usr/bin/env python3
# mpv's seek, timed as corvex-bench times ours: from sending the seek until mpv's
# "playback-restart" event (its first new picture shown). mpv draws into a window of the size of
# corvex-bench's view (1280x720), so both pay for the same pixels; --size WxH changes it.
# Run under xvfb-run with a screen larger than the window; prints one JSON line per run.
#   xvfb-run -a -s "-screen 0 1920x1080x24" python3 mpv_seek.py FILE SECONDS [RUNS] [--keyframes] [--size WxH]
import json
import os
import socket
import subprocess
import sys
import time


def main():
    keyframes = "--keyframes" in sys.argv
    size = "1280x720"
    args = []
    argv = sys.argv[1:]
    while argv:
        a = argv.pop(0)
        if a == "--size" and argv:
            size = argv.pop(0)
        elif a != "--keyframes":
            args.append(a)
    path, to = args[0], float(args[1])
    runs = int(args[2]) if len(args) > 2 else 1
    flags = "absolute+keyframes" if keyframes else "absolute+exact"
    for run in range(runs):
        sock_path = f"/tmp/mpv-seek-{os.getpid()}-{run}.sock"
        player = subprocess.Popen(
            ["mpv", "--no-config", "--vo=gpu", "--gpu-context=x11egl", "--ao=null", "--start=0",
             f"--geometry={size}", "--autofit-larger=100%x100%", "--no-border",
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

        def reply(command):
            nonlocal pending
            conn.sendall((json.dumps({"command": command, "request_id": 7}) + "\n").encode())
            while True:
                while b"\n" not in pending:
                    pending += conn.recv(65536)
                line, pending = pending.split(b"\n", 1)
                answer = json.loads(line)
                if answer.get("request_id") == 7:
                    return answer.get("data")

        # As corvex-bench does: the first frame, 300 ms of play, then the seek.
        wait_for("playback-restart")
        shown = reply(["get_property", "osd-dimensions"]) or {}
        time.sleep(0.3)
        start = time.perf_counter()
        conn.sendall((json.dumps({"command": ["seek", to, flags]}) + "\n").encode())
        wait_for("playback-restart")
        print(json.dumps({"mpv_seek_ms": round((time.perf_counter() - start) * 1000, 1), "to_s": to,
                          "keyframes": keyframes, "window": size,
                          "drawn": f"{shown.get('w')}x{shown.get('h')}"}))
        conn.sendall(b'{"command":["quit"]}\n')
        player.wait(timeout=30)
        conn.close()
        if os.path.exists(sock_path):
            os.unlink(sock_path)  # mpv leaves its socket behind


if __name__ == "__main__":
    main()
