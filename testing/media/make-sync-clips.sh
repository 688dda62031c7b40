#!/usr/bin/env bash
# Makes the clips `corvex-bench sync` measures: black pictures with a white flash of one frame and a
# 1 kHz beep of 100 ms starting at the same file times (0.6 s, 1.6 s, ... ), in the containers and
# codecs whose timing differs (B-frame delay, AAC and Opus priming, codec delay, start offsets, an
# edit list that cuts the start).
# Usage: make-sync-clips.sh OUTDIR [SECONDS]
set -euo pipefail
out=${1:?output folder}
seconds=${2:-8}
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
flash() {  # RATE: one white frame at 0.6 s of every second (a whole number of frames at 25 and 30 fps)
  echo "color=c=black:size=320x240:rate=$1:duration=$seconds,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='between(mod(n\,$1)\,$(( $1 * 6 / 10 ))\,$(( $1 * 6 / 10 )))'"
}
beep="aevalsrc='0.8*sin(2*PI*1000*t)*between(mod(t\,1)\,0.6\,0.7)':s=48000:d=$seconds"
x264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50)

ff -f lavfi -i "$(flash 25)" -f lavfi -i "$beep" "${x264[@]}" -c:a aac -b:a 128k sync_x264_aac_25.mp4
ff -f lavfi -i "$(flash 30)" -f lavfi -i "$beep" "${x264[@]}" -c:a aac -b:a 128k sync_x264_aac_30.mp4
ff -f lavfi -i "$(flash 25)" -f lavfi -i "$beep" "${x264[@]}" -c:a aac -b:a 128k sync_x264_aac_25.mov
# cut without re-encoding 1.3 s in, between keyframes: an edit list hides what lies before the cut.
# The copy cuts picture and sound at different points, so in this file's own timeline each beep comes
# 20 ms after its flash (ffprobe: flash 0.28 s, beep 0.30 s): a file for the timeline tests, whose
# `sync` figure is that offset
ff -ss 1.3 -i sync_x264_aac_25.mp4 -c copy sync_x264_aac_25_cut.mp4
ff -f lavfi -i "$(flash 25)" -f lavfi -i "$beep" "${x264[@]}" -c:a libopus -b:a 96k sync_x264_opus_25.mkv
ff -f lavfi -i "$(flash 25)" -f lavfi -i "$beep" "${x264[@]}" -c:a aac -b:a 128k -f mpegts sync_x264_aac_25.ts
ff -f lavfi -i "$(flash 25)" -f lavfi -i "$beep" -c:v libtheora -q:v 6 -g 50 -c:a libopus -b:a 96k sync_theora_opus_25.ogg
