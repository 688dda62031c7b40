// Statistic series: one sample a second, a log line per ten samples or on flush.
#include "Statistic.h"

#include "videocommon/MediaLog.h"
#include "videocommon/TextConvert.h"

std::string VectorToString(const std::vector<int32_t>& samples)
{
    std::string text;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i)
            text += ':';
        text += std::to_string(samples[i]);
    }
    return text;
}

void Statistic::sample(Series& series, int value, int32_t* counter, bool flush, const char* method,
                       const char* format)
{
    const int64_t now = GetTickCountMS();
    if (series.startTime == 0)
        series.startTime = now;
    if (counter)
        ++*counter;
    if (now - series.startTime > 1000) {
        if (counter) {
            series.samples.push_back(*counter);
            *counter = 0;
        } else {
            series.samples.push_back(value);
        }
        series.startTime = now;
    }
    if (flush || series.samples.size() >= 10) {
        MediaLog(format, method, VectorToString(series.samples).c_str());
        series.samples.clear();
    }
}

void Statistic::statVideoPacketLength(int value, bool flush)
{
    sample(m_videoPackets, value, nullptr, flush, "statVideoPacketLength",
           "%s,video packets for last 10 seconds:%s");
}

void Statistic::statAudioPacketLength(int value, bool flush)
{
    sample(m_audioPackets, value, nullptr, flush, "statAudioPacketLength",
           "%s,audio packets for last 10 seconds:%s");
}

void Statistic::statDecodeOneVideoFrame()
{
    sample(m_videoDecoded, 0, &m_videoFrames, false, "statDecodeOneVideoFrame",
           "%s,video decoded packets for last 10 seconds:%s");
}

void Statistic::statDecodeOneAudioFrame()
{
    sample(m_audioDecoded, 0, &m_audioFrames, false, "statDecodeOneAudioFrame",
           "%s,audio decoded packets for last 10 seconds:%s");
}

void Statistic::statVADelta(int value, bool flush)
{
    sample(m_vaDelta, value, nullptr, flush, "statVADelta", "%s,video audio pts delta for 10 seconds:%s");
}
