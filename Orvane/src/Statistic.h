// Decoding statistics: per-second samples of queue lengths and rates, logged ten at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The samples in decimal joined by ":" (25, 24, 25 give "25:24:25").
std::string VectorToString(const std::vector<int32_t>& samples);

class Statistic {
public:
    void statVideoPacketLength(int value, bool flush);
    void statAudioPacketLength(int value, bool flush);
    void statDecodeOneVideoFrame();
    void statDecodeOneAudioFrame();
    void statVADelta(int value, bool flush);

    // Each series is fed from the one thread that owns it.
    struct Series {
        int64_t startTime = 0;
        std::vector<int32_t> samples;
    };

private:
    // Samples once a second (the value, or the counter when one is given) and logs ten samples.
    static void sample(Series& series, int value, int32_t* counter, bool flush, const char* method,
                       const char* format);

    Series m_videoPackets;
    Series m_audioPackets;
    Series m_videoDecoded;
    Series m_audioDecoded;
    Series m_vaDelta;
    int32_t m_videoFrames = 0;
    int32_t m_audioFrames = 0;
};
