#!/usr/bin/env bash
# Makes the small real media files the tests play, with the ffmpeg command line.
# Usage: make-test-media.sh OUTDIR
set -euo pipefail
out=${1:?output folder}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
V="testsrc2=size=320x240:rate=25"
A="sine=frequency=440:sample_rate=48000"

# H.264 + AAC, 5 s, with several GOP sizes
for g in 1 12 50 100 250; do
  ff -f lavfi -i "$V:duration=5" -f lavfi -i "$A:duration=5" \
     -c:v libx264 -preset veryfast -pix_fmt yuv420p -g "$g" -keyint_min "$g" -sc_threshold 0 \
     -c:a aac -b:a 96k -shortest -movflags +faststart "h264_aac_gop$g.mp4"
done
cp h264_aac_gop50.mp4 h264_aac.mp4

# 5.1 audio
ff -f lavfi -i "$V:duration=3" \
   -f lavfi -i "aevalsrc=sin(440*2*PI*t)|sin(550*2*PI*t)|sin(660*2*PI*t)|0.5*sin(110*2*PI*t)|sin(770*2*PI*t)|sin(880*2*PI*t):s=48000:d=3" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -channel_layout 5.1 "audio_5_1.mp4"

# two audio tracks with language tags
ff -f lavfi -i "$V:duration=4" -f lavfi -i "$A:duration=4" -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=4" \
   -map 0:v -map 1:a -map 2:a -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac \
   -metadata:s:a:0 language=eng -metadata:s:a:0 title=English \
   -metadata:s:a:1 language=jpn -metadata:s:a:1 title=Japanese "two_audio_tracks.mkv"

# a red picture with two audio tracks of different tones, long enough to be switched while it plays
ff -f lavfi -i "color=c=red:size=640x360:rate=25:duration=40" \
   -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=40" \
   -f lavfi -i "sine=frequency=1320:sample_rate=48000:duration=40" \
   -map 0:v -map 1:a -map 2:a -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k \
   -shortest "red_two_tones.mp4"

# a subtitle track (and the same cues as a side file)
cat > subtitle.srt <<'SRT'
1
00:00:00,500 --> 00:00:02,000
First line

2
00:00:02,500 --> 00:00:04,000
Second line
SRT
ff -f lavfi -i "$V:duration=4" -f lavfi -i "$A:duration=4" -i subtitle.srt \
   -map 0:v -map 1:a -map 2:s -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -c:s srt \
   -metadata:s:s:0 language=eng "with_subtitle.mkv"

# HEVC 10-bit
ff -f lavfi -i "$V:duration=2" -c:v libx265 -preset ultrafast -pix_fmt yuv420p10le \
   -x265-params log-level=error "hevc_10bit.mkv"

# interlaced H.264, top field first: two 50/s pictures woven into each 25/s frame
ff -f lavfi -i "testsrc2=size=320x240:rate=50:duration=2" -vf "tinterlace=interleave_top,setfield=tff" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -flags +ildct+ilme -x264-params tff=1:log-level=error \
   "h264_interlaced.mkv"
# the same, but each frame flat grey and four steps lighter than the one before: a picture shown with
# another's time shows as the wrong grey
ff -f lavfi -i "color=c=black:size=320x240:rate=50:duration=2" \
   -vf "format=yuv420p,geq=lum='16+4*floor(N/2)':cb=128:cr=128,tinterlace=interleave_top,setfield=tff" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -flags +ildct+ilme -x264-params tff=1:log-level=error \
   "h264_interlaced_ramp.mkv"

# picture layouts apart from the usual: an odd-sized 4:4:4 H.264, and palette pictures
ff -f lavfi -i "testsrc2=size=322x242:rate=25:duration=1" -vf format=yuv444p,crop=321:241:0:0 -c:v libx264 -preset veryfast -pix_fmt yuv444p \
   -x264-params log-level=error "h264_444_odd.mkv"
ff -f lavfi -i "testsrc2=size=160x120:rate=10:duration=1" -c:v png -pix_fmt pal8 "png_pal8.mkv"

# audio only
ff -f lavfi -i "$A:duration=4" -c:a libmp3lame -b:a 128k "audio_only.mp3"

# truncated: the first third of a valid file
size=$(stat -c %s h264_aac.mp4)
head -c $((size / 3)) h264_aac.mp4 > truncated.mp4

# a stream that starts between keyframes: its first keyframe lies 1 s in
ff -i h264_aac_gop50.mp4 -ss 1 -c copy -copyinkf "h264_late_keyframe.mkv"

# a bare H.264 stream: no container, so no duration and no seeking
ff -i h264_aac_gop12.mp4 -map 0:v -c copy -f h264 "h264_raw.h264"

# bytes of no format at all (fixed seed, so every build tree gets the same file)
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 255) + 1 }' > random_bytes.bin

# an audio track held in a file of its own (a tone the main files do not have)
ff -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=5" -c:a aac -b:a 96k "external_660.m4a"

# a steady stereo tone for tempo checks
ff -f lavfi -i "sine=frequency=500:sample_rate=44100:duration=6" -ac 2 -c:a pcm_s16le "tone_500_stereo.wav"

# pictures whose size changes mid-stream: 1 s each of left|right halves red|lime and blue|yellow at
# 320x240, then white|magenta at 480x240; keyframe at each start, joined without re-encoding
halves() {  # OUT SIZE LEFT RIGHT
  local w=${2%x*} h=${2#*x}
  ff -f lavfi -i "color=c=$4:size=$2:rate=25:duration=1" -f lavfi -i "$A:duration=1" \
     -vf "drawbox=x=0:y=0:w=$((w / 2)):h=$h:color=$3:t=fill" \
     -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k -shortest -f mpegts "$1"
}
halves size_a.ts 320x240 red lime
halves size_b.ts 320x240 blue yellow
halves size_c.ts 480x240 white magenta
printf "file '%s'\n" "$PWD/size_a.ts" "$PWD/size_b.ts" "$PWD/size_c.ts" > size_parts.txt
ff -f concat -safe 0 -i size_parts.txt -c copy "size_change.mkv"
rm -f size_a.ts size_b.ts size_c.ts size_parts.txt

# white flashes and beeps at the same file times, in each container and codec pair whose timing differs
bash "$here/make-sync-clips.sh" . 3

# HLS: 4 s of 1 s segments with a keyframe at each start, made by ffmpeg's hls muxer
hls() {  # FOLDER EXTRA-ARGS...
  local dir=$1; shift
  rm -rf "$dir"; mkdir -p "$dir"
  ff -f lavfi -i "$V:duration=4" -f lavfi -i "$A:duration=4" \
     -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 -c:a aac -b:a 64k \
     -f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod "$@" "$dir/index.m3u8"
}
hls hls_vod -hls_segment_filename hls_vod/seg%d.ts
hls hls_fmp4 -hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 -hls_segment_filename hls_fmp4/seg%d.m4s
hls hls_range -hls_flags single_file
# AES-128: a fixed key; one stream names its IV, the other takes the IV from the sequence number
printf '\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff' > hls_key.bin
printf 'key.bin\n%s\n0f0e0d0c0b0a09080706050403020100\n' "$PWD/hls_key.bin" > hls_keyinfo_iv.txt
hls hls_aes -hls_key_info_file hls_keyinfo_iv.txt -hls_segment_filename hls_aes/seg%d.ts
cp hls_key.bin hls_aes/key.bin
rm -f hls_keyinfo_iv.txt
# the muxer writes one IV for all segments, so the sequence-number IVs are made with openssl
rm -rf hls_aes_seq; mkdir -p hls_aes_seq
for i in 0 1 2 3; do
  openssl aes-128-cbc -e -K 00112233445566778899aabbccddeeff -iv "$(printf '%032x' "$i")" \
    -in "hls_vod/seg$i.ts" -out "hls_aes_seq/seg$i.ts"
done
sed 's|^#EXT-X-PLAYLIST-TYPE:VOD|&\n#EXT-X-KEY:METHOD=AES-128,URI="key.bin"|' hls_vod/index.m3u8 > hls_aes_seq/index.m3u8
cp hls_key.bin hls_aes_seq/key.bin

touch .complete
