#!/usr/bin/env python3
# The whole program beside mpv on the same file under one X server: memory after 5 s of play,
# CPU of a core while playing and paused, wake-ups, frames dropped, and exec to first picture
# (each program's own log line). Rounds alternate between the two programs; medians and ratios.
#   xvfb-run -a -s "-screen 0 1920x1080x24" python3 player_bench.py [--bin build/bin] [--rounds 5] FILE...
# Each program keeps its own cache folder across the rounds, warmed by one uncounted run (--cold: an
# empty one per run). Prints one JSON line per run and a table per file; every figure carries the load average
# (1 min) read while it was measured, since the machine may be shared.
import argparse
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BUNDLE = "org.quorvel.QuorvelPlayerForMac"
OUR_MARK = "Session, first picture shown"
MPV_MARK = "first video frame after restart shown"


def loadavg():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def wakeups(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended between the listing and the read
    return total


def memory_mb(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] in ("Rss:", "Pss:"):
                values[parts[0][:-1].lower()] = int(parts[1]) / 1024.0
    return values


def sample_cpu(pid, seconds):
    """CPU as % of one core and wake-ups per second of the whole process over the interval."""
    hz = os.sysconf("SC_CLK_TCK")
    t0, c0, w0, l0 = time.perf_counter(), cpu_ticks(pid), wakeups(pid), loadavg()
    time.sleep(seconds)
    t1, c1, w1, l1 = time.perf_counter(), cpu_ticks(pid), wakeups(pid), loadavg()
    return (100.0 * (c1 - c0) / hz / (t1 - t0), (w1 - w0) / (t1 - t0), (l0 + l1) / 2)


class LineWatch:
    """Reads a process's output on a thread and notes when a line holding a mark first arrives."""

    def __init__(self, stream, mark):
        self.mark, self.at, self.lines = mark, None, []
        self.seen = threading.Event()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode(errors="replace")
            self.lines.append(line)
            if self.at is None and self.mark and self.mark in line:
                self.at = time.perf_counter()
                self.seen.set()

    def text(self):
        return "".join(self.lines)


def window_of(pid):
    for _ in range(100):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[-1]
        time.sleep(0.1)
    return None


def measure(proc, watch, start, video, pause):
    """The common schedule: first picture, 5 s of play, memory, 10 s of CPU, then paused CPU."""
    result = {}
    if video:
        if not watch.seen.wait(60):
            raise RuntimeError("no first picture; output:\n" + watch.text()[-3000:])
        result["first_picture_ms"] = round((watch.at - start) * 1000, 1)
        result["load_first"] = loadavg()
        begin = watch.at
    else:
        begin = time.perf_counter()
        time.sleep(1.0)
    time.sleep(max(0.0, begin + 5.0 - time.perf_counter()))
    mem = memory_mb(proc.pid)
    result.update(pss_mb=round(mem["pss"], 1), rss_mb=round(mem["rss"], 1), load_mem=loadavg())
    cpu, wake, load = sample_cpu(proc.pid, 10.0)
    result.update(cpu_play=round(cpu, 1), wakeups_play=round(wake), load_play=round(load, 2))
    pause()
    time.sleep(1.0)
    cpu, wake, load = sample_cpu(proc.pid, 5.0)
    result.update(cpu_paused=round(cpu, 1), wakeups_paused=round(wake), load_paused=round(load, 2))
    return result


def private_env(root, cache):
    for d in ("config", "data", "runtime", "home", "tmp"):
        os.makedirs(os.path.join(root, d), mode=0o700)
    return dict(os.environ, HOME=f"{root}/home", XDG_CACHE_HOME=cache, XDG_CONFIG_HOME=f"{root}/config",
                XDG_DATA_HOME=f"{root}/data", XDG_RUNTIME_DIR=f"{root}/runtime", TMPDIR=f"{root}/tmp")


def run_ours(args, path, video, cache):
    root = tempfile.mkdtemp(prefix="player-bench-")
    env = dict(private_env(root, cache), SDL_AUDIODRIVER="dummy")
    env.pop("QT_QPA_PLATFORM", None)
    exe = os.path.join(args.bin, "QuorvelPlayerForMac")
    start = time.perf_counter()
    proc = subprocess.Popen([exe, path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    watch = LineWatch(proc.stderr, OUR_MARK)
    try:
        def pause():
            wid = window_of(proc.pid)
            if wid:
                subprocess.run(["xdotool", "windowfocus", wid], capture_output=True)
                time.sleep(0.2)
                subprocess.run(["xdotool", "key", "space"], capture_output=True)

        result = measure(proc, watch, start, video, pause)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        watch.thread.join(timeout=5)
        shutil.rmtree(root, ignore_errors=True)
    for line in watch.lines:
        if "Session, pictures shown:" in line:
            result["dropped"] = int(line.rsplit("dropped:", 1)[1].split()[0])
    return result


def run_mpv(args, path, video, cache):
    sock_dir = tempfile.mkdtemp(prefix="player-bench-mpv-")
    sock_path = os.path.join(sock_dir, "ipc")
    env = private_env(sock_dir, cache)
    start = time.perf_counter()
    proc = subprocess.Popen(["mpv", "--no-config", "-v", "--vo=gpu", "--gpu-context=x11egl", "--ao=null",
                             "--geometry=960x540", "--force-window=yes", "--keep-open=yes",
                             f"--input-ipc-server={sock_path}", path],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    watch = LineWatch(proc.stdout, MPV_MARK)
    conn = None
    try:
        def command(*words):
            nonlocal conn
            if conn is None:
                conn = socket.socket(socket.AF_UNIX)
                conn.connect(sock_path)
                conn.settimeout(10)
            conn.sendall((json.dumps({"command": list(words), "request_id": 1}) + "\n").encode())
            pending = b""
            while True:
                while b"\n" not in pending:
                    pending += conn.recv(65536)
                line, pending = pending.split(b"\n", 1)
                reply = json.loads(line)
                if reply.get("request_id") == 1:
                    return reply.get("data")

        result = measure(proc, watch, start, video, lambda: command("set_property", "pause", True))
        if video:
            result["dropped"] = int(command("get_property", "frame-drop-count") or 0)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if conn:
            conn.close()
        shutil.rmtree(sock_dir, ignore_errors=True)
    return result


def has_video(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_type",
                          "-of", "csv=p=0", path], capture_output=True, text=True).stdout
    return "video" in out


FIGURES = [("cpu_play", "CPU playing, % of a core", "load_play"),
           ("cpu_paused", "CPU paused, % of a core", "load_paused"),
           ("wakeups_play", "wake-ups/s playing", "load_play"),
           ("wakeups_paused", "wake-ups/s paused", "load_paused"),
           ("pss_mb", "PSS after 5 s, MB", "load_mem"),
           ("rss_mb", "RSS after 5 s, MB", "load_mem"),
           ("first_picture_ms", "exec to first picture, ms", "load_first"),
           ("dropped", "frames dropped (whole run)", "load_play")]


def report(path, runs):
    print(f"\n{os.path.basename(path)}: {len(runs['ours'])} rounds, medians")
    print("| figure | ours | mpv | ours/mpv | load avg (ours / mpv) |")
    print("|---|---|---|---|---|")
    for key, label, load_key in FIGURES:
        ours = [r[key] for r in runs["ours"] if key in r]
        theirs = [r[key] for r in runs["mpv"] if key in r]
        if not ours or not theirs:
            continue
        a, b = statistics.median(ours), statistics.median(theirs)
        ratio = f"{a / b:.2f}" if b else "-"
        la = statistics.median(r[load_key] for r in runs["ours"] if load_key in r)
        lb = statistics.median(r[load_key] for r in runs["mpv"] if load_key in r)
        print(f"| {label} | {a:g} | {b:g} | {ratio} | {la:.1f} / {lb:.1f} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cold", action="store_true",
                        help="an empty cache folder for every run (shader caches cold), instead of one warm-up run")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("run under an X server, e.g. xvfb-run -a -s \"-screen 0 1920x1080x24\"")
    for path in args.files:
        path = os.path.abspath(path)
        video = has_video(path)
        runs = {"ours": [], "mpv": []}
        # Each program keeps one cache folder of its own across the rounds (the shader caches a user's
        # launches find), filled by one run that is not counted; --cold gives every run an empty one.
        caches = {name: tempfile.mkdtemp(prefix=f"player-bench-cache-{name}-") for name in runs}
        try:
            if not args.cold:
                run_ours(args, path, video, caches["ours"])
                run_mpv(args, path, video, caches["mpv"])
            measure_rounds(args, path, video, runs, caches)
        finally:
            for cache in caches.values():
                shutil.rmtree(cache, ignore_errors=True)
        report(path, runs)


def measure_rounds(args, path, video, runs, caches):
    programs = [("ours", run_ours), ("mpv", run_mpv)]
    for n in range(args.rounds):
        # Alternate which program goes first, so a change in the machine's load falls on both.
        for name, run in programs if n % 2 == 0 else programs[::-1]:
            cache = tempfile.mkdtemp(prefix=f"player-bench-cache-{name}-") if args.cold else caches[name]
            try:
                result = run(args, path, video, cache)
            finally:
                if args.cold:
                    shutil.rmtree(cache, ignore_errors=True)
            runs[name].append(result)
            print(json.dumps({"file": os.path.basename(path), "program": name, "round": n, **result}), flush=True)

if __name__ == "__main__":
    main()
