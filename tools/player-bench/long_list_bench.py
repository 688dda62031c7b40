#!/usr/bin/env python3
# Exec to first picture with a long list on the command line, ours beside mpv: N links to one small clip
# (made with the ffmpeg command line), rounds alternating between the programs, medians, ratio and load.
#   xvfb-run -a -s "-screen 0 1920x1080x24" python3 long_list_bench.py [--bin build/bin] [--files 30000] [--rounds 3]
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import threading
import time

OUR_MARK = "Session, first picture shown"
MPV_MARK = "first video frame after restart shown"


def private_env(root):
    for d in ("config", "data", "runtime", "home", "tmp", "cache"):
        os.makedirs(os.path.join(root, d), mode=0o700)
    return dict(os.environ, HOME=f"{root}/home", XDG_CACHE_HOME=f"{root}/cache", XDG_CONFIG_HOME=f"{root}/config",
                XDG_DATA_HOME=f"{root}/data", XDG_RUNTIME_DIR=f"{root}/runtime", TMPDIR=f"{root}/tmp",
                SDL_AUDIODRIVER="dummy")


def first_picture(command, mark, merged):
    """Seconds from exec to the program's first-picture line, and the load average then."""
    root = tempfile.mkdtemp(prefix="long-list-bench-")
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=private_env(root), stdout=subprocess.PIPE if merged else subprocess.DEVNULL,
                            stderr=subprocess.STDOUT if merged else subprocess.PIPE)
    seen = threading.Event()
    at = []

    def read(stream):
        for raw in stream:
            if not at and mark in raw.decode(errors="replace"):
                at.append(time.perf_counter() - start)
                seen.set()

    threading.Thread(target=read, args=(proc.stdout if merged else proc.stderr,), daemon=True).start()
    seen.wait(60)
    load = os.getloadavg()[0]
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    shutil.rmtree(root, ignore_errors=True)
    return (at[0] if at else None), load


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
    parser.add_argument("--files", type=int, default=30000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="long-list-media-")
    try:
        clip = os.path.join(folder, "clip.mp4")
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=320x180:r=25:d=4", "-f", "lavfi", "-i", "sine=duration=4", "-c:v", "libx264",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip], check=True)
        files = []
        for i in range(args.files):
            link = os.path.join(folder, f"f{i:05d}.mp4")
            os.symlink(clip, link)
            files.append(link)
        programs = [("ours", [os.path.join(args.bin, "QuorvelPlayerForMac")] + files, OUR_MARK, False),
                    ("mpv", ["mpv", "--no-config", "-v", "--vo=gpu", "--gpu-context=x11egl", "--ao=null",
                             "--geometry=960x540", "--force-window=yes", "--keep-open=yes"] + files, MPV_MARK, True)]
        runs = {"ours": [], "mpv": []}
        for n in range(args.rounds):
            # Alternate which program goes first, so a change in the machine's load falls on both.
            for name, command, mark, merged in (programs if n % 2 == 0 else programs[::-1]):
                seconds, load = first_picture(command, mark, merged)
                print(f"{name} round {n}: {seconds} s, load {load:.1f}", flush=True)
                if seconds is not None:
                    runs[name].append((seconds, load))
        if runs["ours"] and runs["mpv"]:
            a = statistics.median(s for s, _ in runs["ours"])
            b = statistics.median(s for s, _ in runs["mpv"])
            print(f"{args.files} files, exec to first picture: ours {a:.3f} s, mpv {b:.3f} s, ours/mpv {a / b:.2f}, "
                  f"load {statistics.median(l for _, l in runs['ours']):.1f} / "
                  f"{statistics.median(l for _, l in runs['mpv']):.1f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
