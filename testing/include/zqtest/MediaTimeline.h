#pragma once
// Where the ffmpeg command line places a file's content in time (edit lists, codec delay and
// start offsets applied as it applies them; times in ms of the file's own timeline).
#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

// Times of the first video stream's frames as ffprobe decodes them, in ms to the nearest.
std::vector<int64_t> probeVideoFrameTimes(const std::string& path);
// Times of the video frames whose picture is mostly white (mean luma above 128), as ffprobe decodes them.
std::vector<int64_t> probeWhiteFrameTimes(const std::string& path);
// Time of the first decoded sample of the first audio stream, as ffprobe gives it; INT64_MIN when none.
double probeFirstAudioTime(const std::string& path);
// Times at which the first audio stream's first channel rises to `level` of full scale after at least
// `quietMs` of quieter samples: a beep's first sample, from the ffmpeg command line's decode.
std::vector<double> probeBeepOnsets(const std::string& path, double level = 0.3, double quietMs = 30);

// The same rise found in interleaved samples (16-bit or float) whose first sample lies at `startMs`;
// `state` carries the quiet run from one block to the next.
struct BeepScan {
    int64_t quietSamples = INT64_MAX / 2;
    void feed(const void* samples, int frames, int channels, bool isFloat, int rate, double startMs,
              std::vector<double>& onsets, double level = 0.3, double quietMs = 30);
};

}  // namespace zqtest
