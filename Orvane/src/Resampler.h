// swresample wrapper of the audio thread: rebuilt only when a format changes, its buffer only grows.
#pragma once
#include <cstdint>

struct AVFrame;
struct SwrContext;

struct AudioSampleDesc {
    int64_t channelLayout = 0;
    int64_t sampleRate = 0;
    int32_t sampleFormat = -1;  // AVSampleFormat

    bool operator==(const AudioSampleDesc& o) const
    {
        return channelLayout == o.channelLayout && sampleRate == o.sampleRate && sampleFormat == o.sampleFormat;
    }
    bool operator!=(const AudioSampleDesc& o) const { return !(*this == o); }
};

// Volume swresample applies while mixing src down to dst (or 1.2 when nothing is mixed down).
double RematrixVolume(int64_t srcLayout, int64_t dstLayout);

class Resampler {
public:
    Resampler() = default;
    ~Resampler() { destroy(); }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts the frame; *out points at the interleaved result. Samples produced, negative on failure.
    int resample(const AudioSampleDesc& src, const AudioSampleDesc& dst, AVFrame* frame, uint8_t** out);
    void destroy();

private:
    SwrContext* m_context = nullptr;
    bool m_initFailed = false;
    AudioSampleDesc m_src;
    AudioSampleDesc m_dst;
    uint8_t** m_buffer = nullptr;
    int m_capacity = 0;
};
