#include "zqtest/MediaTimeline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zqtest {
namespace {

std::string quoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> lines(const std::string& command)
{
    std::vector<std::string> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (!s.empty())
            out.push_back(s);
    }
    pclose(pipe);
    return out;
}

}  // namespace

std::vector<int64_t> probeVideoFrameTimes(const std::string& path)
{
    std::vector<int64_t> times;
    for (const std::string& l : lines("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time"
                                      " -of csv=p=0 " + quoted(path)))
        if (l[0] != 'N')
            times.push_back(std::llround(std::atof(l.c_str()) * 1000.0));
    return times;
}

std::vector<int64_t> probeWhiteFrameTimes(const std::string& path)
{
    // The movie source reads the file as ffprobe does; signalstats measures each decoded picture.
    std::string escaped;
    for (char c : path) {
        if (c == '\\' || c == ':' || c == '\'' || c == ',' || c == ';' || c == '[' || c == ']')
            escaped += '\\';
        escaped += c;
    }
    const std::string graph = "movie=" + escaped + ",signalstats";
    std::vector<int64_t> times;
    for (const std::string& l : lines("ffprobe -v error -f lavfi -i " + quoted(graph) +
                                      " -show_entries frame=best_effort_timestamp_time:frame_tags=lavfi.signalstats.YAVG"
                                      " -of csv=p=0")) {
        const size_t comma = l.find(',');
        if (comma == std::string::npos || l[0] == 'N')
            continue;
        if (std::atof(l.c_str() + comma + 1) > 128)
            times.push_back(std::llround(std::atof(l.c_str()) * 1000.0));
    }
    return times;
}

double probeFirstAudioTime(const std::string& path)
{
    for (const std::string& l : lines("ffprobe -v error -select_streams a:0 -show_entries frame=best_effort_timestamp_time"
                                      " -of csv=p=0 " + quoted(path)))
        if (l[0] != 'N')
            return std::atof(l.c_str()) * 1000.0;
    return double(INT64_MIN);
}

void BeepScan::feed(const void* samples, int frames, int channels, bool isFloat, int rate, double startMs,
                    std::vector<double>& onsets, double level, double quietMs)
{
    const int64_t quietNeeded = std::llround(quietMs * rate / 1000.0);
    for (int i = 0; i < frames; ++i) {
        const double v = isFloat ? static_cast<const float*>(samples)[size_t(i) * channels]
                                 : static_cast<const int16_t*>(samples)[size_t(i) * channels] / 32768.0;
        if (std::fabs(v) >= level) {
            if (quietSamples >= quietNeeded)
                onsets.push_back(startMs + i * 1000.0 / rate);
            quietSamples = 0;
        } else {
            ++quietSamples;
        }
    }
}

std::vector<double> probeBeepOnsets(const std::string& path, double level, double quietMs)
{
    std::vector<double> onsets;
    const double first = probeFirstAudioTime(path);
    if (first == double(INT64_MIN))
        return onsets;
    int rate = 0;
    for (const std::string& l : lines("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 " +
                                      quoted(path)))
        rate = std::atoi(l.c_str());
    if (rate <= 0)
        return onsets;
    // Every decoded sample in order from the first frame: no resampling, no timestamp-driven padding.
    FILE* pipe = popen(("ffmpeg -v error -nostdin -copyts -i " + quoted(path) +
                        " -map 0:a:0 -af 'pan=mono|c0=c0' -c:a pcm_f32le -f f32le -")
                           .c_str(),
                       "r");
    if (!pipe)
        return onsets;
    BeepScan scan;
    float block[4096];
    int64_t done = 0;
    size_t n;
    while ((n = std::fread(block, sizeof(float), 4096, pipe)) > 0) {
        scan.feed(block, int(n), 1, true, rate, first + done * 1000.0 / rate, onsets, level, quietMs);
        done += int64_t(n);
    }
    pclose(pipe);
    return onsets;
}

}  // namespace zqtest
