#!/usr/bin/env python3
# mpv's own picture-against-sound figure on the same clips as `corvex-bench sync`: its "avsync"
# property (the difference it computes between the sound being heard and the picture on screen),
# read over its IPC socket every 20 ms while it plays; with TO, after a seek there as well.
# Run under xvfb-run -a; prints one JSON line.
#   xvfb-run -a python3 mpv_avsync.py FILE SECONDS [TO_SECONDS]
import json
import os
import socket
import subprocess
import sys
import tempfile
import time


def summary(name, values):
    if not values:
        return {f"{name}_samples": 0}
    return {f"{name}_samples": len(values),
            f"{name}_mean_ms": round(sum(values) / len(values), 1),
            f"{name}_min_ms": round(min(values), 1),
            f"{name}_max_ms": round(max(values), 1),
            f"{name}_max_abs_ms": round(max(abs(v) for v in values), 1)}


def main():
    path, seconds = sys.argv[1], float(sys.argv[2])
    to = float(sys.argv[3]) if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory(prefix="mpv-avsync-") as folder:
        sock_path = os.path.join(folder, "ipc.sock")
        player = subprocess.Popen(
            ["mpv", "--no-config", "--vo=gpu", "--gpu-context=x11egl", "--ao=null", "--keep-open=yes",
             "--hr-seek=yes", f"--input-ipc-server={sock_path}", path],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(500):
            if os.path.exists(sock_path):
                break
            time.sleep(0.01)
        conn = socket.socket(socket.AF_UNIX)
        conn.connect(sock_path)
        conn.settimeout(30)
        pending = b""
        next_id = 0

        def reply_or_event():
            nonlocal pending
            while b"\n" not in pending:
                pending += conn.recv(65536)
            line, pending = pending.split(b"\n", 1)
            return json.loads(line)

        def wait_for(event):
            while reply_or_event().get("event") != event:
                pass

        def avsync():
            nonlocal next_id
            next_id += 1
            conn.sendall((json.dumps({"command": ["get_property", "avsync"], "request_id": next_id}) + "\n").encode())
            while True:
                msg = reply_or_event()
                if msg.get("request_id") == next_id:
                    return msg.get("data") if msg.get("error") == "success" else None

        def sample(span):
            values = []
            until = time.monotonic() + span
            while time.monotonic() < until:
                v = avsync()
                if v is not None:
                    values.append(v * 1000.0)
                time.sleep(0.02)
            return values

        wait_for("playback-restart")
        result = {"command": "mpv_avsync", "file": path}
        if to is None:
            result.update(summary("avsync", sample(seconds)))
        else:
            result.update(summary("avsync", sample(1.5)))
            conn.sendall((json.dumps({"command": ["seek", to, "absolute+exact"]}) + "\n").encode())
            wait_for("playback-restart")
            result.update(summary("after_seek_avsync", sample(seconds)))
        print(json.dumps(result))
        conn.sendall(b'{"command":["quit"]}\n')
        player.wait(timeout=30)
        conn.close()


if __name__ == "__main__":
    main()
