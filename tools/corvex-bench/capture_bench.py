#!/usr/bin/env python3
# Capture figures of the engine against the ffmpeg command line on the same file, same machine,
# same run. Prints one JSON line per comparison.
#   python3 capture_bench.py CORVEX_BENCH [FILE]
# Without FILE a 20 s 1080p H.264 file (2 s GOP) is made in a temporary folder.
#   thumbnails: 100 hover thumbnails 106 rows high spread over the file, one after another, against
#               one `ffmpeg -ss T -i F -frames:v 1 -vf scale=-2:106` process per thumbnail.
#   gif:        5 s at 480 rows from 2 s, against ffmpeg's two passes (palettegen, then paletteuse)
#               of the same span at 10 pictures a second. Ours records while the video plays, so
#               its wall time is the 5 s of play and its process CPU includes the playback; the
#               recorder thread's own CPU (cx-gif) is the GIF's share.
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(args, **kw):
    c0, t0 = children_cpu(), time.monotonic()
    out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True, **kw).stdout
    return out, time.monotonic() - t0, children_cpu() - c0


def json_line(text):
    for line in text.splitlines():
        if line.startswith("{"):
            return json.loads(line)
    raise RuntimeError("no JSON line in: " + text[-400:])


def duration_of(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return float(out.strip())


def main():
    bench = sys.argv[1]
    work = tempfile.mkdtemp(prefix="capture-bench-")
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    try:
        media = sys.argv[2] if len(sys.argv) > 2 else os.path.join(work, "h264_1080p.mp4")
        if len(sys.argv) <= 2:
            subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=1920x1080:rate=25:duration=20", "-c:v", "libx264", "-preset", "veryfast",
                            "-pix_fmt", "yuv420p", "-g", "50", "-keyint_min", "50", "-sc_threshold", "0", media],
                           check=True)
        length = duration_of(media)
        count, height = 100, 106

        out, ours_wall, ours_cpu = timed([bench, "thumbnails", media, "--count", str(count), "--height", str(height)],
                                         env=env)
        ours = json_line(out)
        c0, t0 = children_cpu(), time.monotonic()
        for i in range(count):
            at = length * (2 * i + 1) / (2 * count)
            subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-ss", f"{at:.3f}", "-i",
                            media, "-frames:v", "1", "-vf", f"scale=-2:{height}", os.path.join(work, f"t{i}.png")],
                           check=True)
        ff_wall, ff_cpu = time.monotonic() - t0, children_cpu() - c0
        print(json.dumps({"bench": "thumbnails", "file": media, "count": count, "height": height,
                          "answered": ours["answered"], "ours_thumbnails_seconds": ours["thumbnails_seconds"],
                          "ours_process_seconds": round(ours_wall, 3), "ours_cpu_seconds": round(ours_cpu, 3),
                          "ffmpeg_seconds": round(ff_wall, 3), "ffmpeg_cpu_seconds": round(ff_cpu, 3),
                          "ratio_wall": round(ours["thumbnails_seconds"] / ff_wall, 4),
                          "ratio_cpu": round(ours_cpu / ff_cpu, 4)}))

        gif = os.path.join(work, "ours.gif")
        out, ours_wall, ours_cpu = timed([bench, "gif", media, "--from", "2000", "--seconds", "5", "--height", "480",
                                          "--out", gif], env=env)
        ours = json_line(out)
        palette, theirs = os.path.join(work, "palette.png"), os.path.join(work, "ffmpeg.gif")
        span = ["-ss", "2", "-t", "5", "-i", media]
        _, w1, c1 = timed(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *span, "-vf",
                           "fps=10,scale=-2:480:flags=lanczos,palettegen", palette])
        _, w2, c2 = timed(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *span, "-i", palette,
                           "-lavfi", "fps=10,scale=-2:480:flags=lanczos[x];[x][1:v]paletteuse", theirs])
        frames = lambda p: int(subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", p],
                                              stdout=subprocess.PIPE, text=True).stdout.strip() or 0)
        print(json.dumps({"bench": "gif", "file": media, "seconds_recorded": 5, "height": 480,
                          "ours_frames": frames(gif), "ours_bytes": os.path.getsize(gif) if os.path.exists(gif) else 0,
                          "ours_record_seconds": ours["record_seconds"], "ours_cpu_seconds": round(ours_cpu, 3),
                          "ours_gif_thread_cpu_seconds": ours["gif_thread_cpu_seconds"],
                          "ffmpeg_frames": frames(theirs), "ffmpeg_bytes": os.path.getsize(theirs),
                          "ffmpeg_seconds": round(w1 + w2, 3), "ffmpeg_cpu_seconds": round(c1 + c2, 3),
                          "ratio_wall": round(ours["record_seconds"] / (w1 + w2), 4),
                          "ratio_cpu": round(ours_cpu / (c1 + c2), 4),
                          "ratio_gif_thread_cpu": round(ours["gif_thread_cpu_seconds"] / (c1 + c2), 4)}))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
