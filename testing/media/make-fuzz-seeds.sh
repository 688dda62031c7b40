#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets: tiny media made as the test media are (lavfi sources through
# the ffmpeg command line), subtitle files, HLS playlists, defaults files, DLNA texts, torrent resume
# files and the stored task list.
# Usage: make-fuzz-seeds.sh OUTDIR   (one folder per fuzz target inside)
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"/{media,subtitle,hls,defaults,playlist,didl,soap,fileserver,resume,tasklist}
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
V="testsrc2=size=64x48:rate=10:duration=0.6"
A="sine=frequency=440:sample_rate=8000:duration=0.6"
m="$out/media"
ff -f lavfi -i "$V" -f lavfi -i "$A" -c:v libx264 -preset ultrafast -g 3 -pix_fmt yuv420p -c:a aac -b:a 16k "$m/h264_aac.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -c:v libx264 -preset ultrafast -g 3 -pix_fmt yuv420p -c:a aac -b:a 16k -movflags +faststart "$m/faststart.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -c:v libx264 -preset ultrafast -g 3 -c:a libopus -b:a 16k -ar 48000 "$m/h264_opus.mkv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -c:v mpeg2video -c:a mp2 -ar 44100 -b:a 32k "$m/mpeg2.ts"
ff -f lavfi -i "$V" -c:v libx265 -preset ultrafast -x265-params log-level=none -pix_fmt yuv420p10le "$m/hevc10.mkv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -c:v libvpx -b:v 50k -c:a libvorbis -ar 44100 "$m/vp8.webm"
ff -f lavfi -i "$V" -c:v mjpeg -pix_fmt yuvj420p "$m/mjpeg.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -c:v flv1 -c:a pcm_s16le -ar 8000 "$m/flv1.flv"
ff -f lavfi -i "$A" -c:a libmp3lame -b:a 16k "$m/sound.mp3"
ff -f lavfi -i "$A" -c:a flac "$m/sound.flac"
ff -f lavfi -i "$A" -c:a pcm_s16le "$m/sound.wav"
ff -f lavfi -i "$A" -c:a aac -b:a 16k "$m/sound.m4a"

s="$out/subtitle"
# The first byte picks the extension in the target (0 srt, 1 ass, 2 ssa, 3 vtt, 4 sub, 5 smi, 6 txt, ...).
printf '\x00%s' $'1\n00:00:00,000 --> 00:00:01,000\nHello <i>world</i>\n\n2\n00:00:01,500 --> 00:00:02,000\nSecond line\n' > "$s/plain.srt"
printf '\x01%s' $'[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, Bold, Alignment\nStyle: Default,Arial,20,&H00FFFFFF,0,2\n\n[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:00.00,0:00:01.00,Default,{\\b1}Bold{\\b0} text\n' > "$s/styled.ass"
printf '\x03%s' $'WEBVTT\n\n00:00.000 --> 00:01.000\nA cue\n' > "$s/cue.vtt"
printf '\x04%s' $'{0}{25}First\n{30}{50}Second|line\n' > "$s/frames.sub"
printf '\x05%s' $'<SAMI><BODY><SYNC Start=0><P>One<SYNC Start=1000><P>Two</BODY></SAMI>\n' > "$s/sami.smi"
printf '\x00' > "$s/gbk.srt"; printf '1\n00:00:00,000 --> 00:00:01,000\n\xc4\xe3\xba\xc3\n' >> "$s/gbk.srt"

h="$out/hls"
printf '%s' $'#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n#EXT-X-KEY:METHOD=AES-128,URI="key.bin",IV=0x000102030405060708090a0b0c0d0e0f\n#EXTINF:2.0,\nseg0.ts\n#EXT-X-BYTERANGE:1000@0\n#EXTINF:1.5,\nseg1.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:2,\nhttp://127.0.0.1/abs/seg2.ts\n#EXT-X-ENDLIST\n' > "$h/media.m3u8"
printf '%s' $'#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow/index.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=1280x720,CODECS="avc1.4d401f,mp4a.40.2"\nhigh/index.m3u8\n' > "$h/master.m3u8"
printf '%s' $'#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-MAP:URI="init.mp4"\n#EXTINF:4.000,\nseg.m4s\n' > "$h/fmp4.m3u8"

d="$out/defaults"
printf '%s' '{"decodingThreadsKey": 4, "volume": 0.75, "name": "x", "flags": [true, false, 1, -2, 1.5e300], "nested": {"a": {"b": []}}}' > "$d/plain.json"
printf '%s' '{"cover": {"$data": "AAEC/w=="}, "when": {"$date": 1700000000.25}, "odd": {"$double": "nan"}, "inf": {"$double": "-inf"}, "big": 9223372036854775807}' > "$d/tagged.json"
printf '%s' '{"playlist": [{"fileURL": "file:///tmp/a.mp4", "fileName": "a.mp4", "playbackTime": 1200, "duration": 5000}]}' > "$d/playlist.json"

p="$out/playlist"
printf '%s' '[{"fileURL": "file:///tmp/a.mp4", "fileName": "a.mp4", "playbackTime": 1200, "duration": 5000}, {"fileURL": "http://127.0.0.1/b.m3u8", "fileName": "b"}]' > "$p/two.json"
printf '%s' '[{"fileURL": "file:///tmp/c.mkv", "fileName": "c.mkv", "playbackTime": 0, "duration": 0, "localCoverImageData": {"$data": "/9j/4AAQ"}}]' > "$p/cover.json"
printf '%s' '[]' > "$p/empty.json"

# Title, address and type apart by NUL bytes.
x="$out/didl"
printf 'My Film (2019).mkv\0http://192.168.1.2:8080/f0c1/My%%20Film.mkv\0video/x-matroska' > "$x/film.bin"
printf 'Tom & Jerry <1> "a" '"'"'b'"'"'.mp4\0http://[fe80::1]:80/a?x=1&y=2\0video/mp4' > "$x/marks.bin"
printf '\xe9\x9f\xb3\xe4\xb9\x90.flac\0http://10.0.0.1/b\0audio/flac' > "$x/utf8.bin"

# The first byte picks the action (0 Seek, 1 SetVolume, 2 SetAVTransportURI, 3 transport state, 4 times).
o="$out/soap"
printf '\x00REL_TIME\x000:01:30.500' > "$o/seek-rel.bin"
printf '\x00ABS_TIME\x0012:00:00.1/3' > "$o/seek-abs.bin"
printf '\x0150' > "$o/volume.bin"
printf '\x02http://192.168.1.5:9000/media/1.mp4?token=a' > "$o/uri.bin"
printf '\x02https://127.0.0.1:8443/a.mkv' > "$o/uri-local.bin"
printf '\x03PAUSED_PLAYBACK' > "$o/state.bin"
printf '\x040:00:05\x001:02:03.25\x00NOT_IMPLEMENTED\x00+10:00:00.5/10' > "$o/times.bin"

# Requests to the cast file server; "@" stands for the published path.
o="$out/fileserver"
printf 'GET @ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' > "$o/get.bin"
printf 'GET @ HTTP/1.1\r\nRange: bytes=100-\r\n\r\n' > "$o/range-open.bin"
printf 'HEAD @ HTTP/1.1\r\nRange: bytes=-50\r\n\r\n' > "$o/head-suffix.bin"
printf 'GET @?a=b HTTP/1.0\r\nrange: bytes=0-0\r\nConnection: keep-alive\r\n\r\n' > "$o/query.bin"
printf 'GET /../@ HTTP/1.1\r\n\r\n' > "$o/dots.bin"

# The first byte: even for the index of .torrent paths, odd for a resume file (bencoded).
r="$out/resume"
pieces=aaaaaaaaaaaaaaaaaaaa
info="d5:filesld6:lengthi100e4:pathl5:a.mp4eed6:lengthi50e4:pathl3:sub5:b.srteee4:name4:demo12:piece lengthi16384e6:pieces20:${pieces}e"
printf '\x00d14:/tmp/a.torrent40:0123456789abcdef0123456789abcdef01234567e' > "$r/index.bin"
# The info-hash, the SHA-1 of the info dictionary, as 20 bytes: resume data without it does not read.
hash=$(printf '%s' "$info" | sha1sum | cut -c1-40 | sed 's/../\\x&/g')
{ printf '\x01d11:file-format22:libtorrent resume file12:file-versioni1e13:file_priorityli1ei4ee4:info%s9:info-hash20:' "$info"
  printf "$hash"; printf '12:mapped_filesl0:5:c.srte9:save_path4:/tmpe'; } > "$r/full.bin"
printf '\x01d11:file-format22:libtorrent resume file12:file-versioni1e9:info-hash20:%s4:name4:demo9:save_path4:/tmp8:trackersll20:http://127.0.0.1/anee5:pausedi1ee' "$pieces" > "$r/magnet.bin"

t="$out/tasklist"
printf '%s' '[{"btHash":"0123456789abcdef0123456789abcdef01234567","name":"demo","sourceURL":"file:///tmp/a.torrent","saveURL":"file:///tmp/dl","sourceType":0,"downloadState":1,"totalSize":150,"downloadSize":10,"downloadSpeed":3,"accDownloadSpeed":4,"fileList":[{"name":"demo/a.mp4","fileIndex":0,"fileSize":100,"downloadSize":10,"isSelect":true},{"name":"demo/b.srt","fileIndex":1,"fileSize":50}],"playImmediately":true}]' > "$t/torrent.json"
printf '%s' '[{"btHash":"fedcba9876543210fedcba9876543210fedcba98","name":"magnet","sourceURL":"magnet:?xt=urn:btih:fedcba9876543210fedcba9876543210fedcba98","sourceType":2,"downloadState":0}, {"btHash":"","sourceType":1,"downloadState":3,"saveURL":"file:///home/u/Downloads"}]' > "$t/magnets.json"
printf '%s' '[]' > "$t/empty.json"
