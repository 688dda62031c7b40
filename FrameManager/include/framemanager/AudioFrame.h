// A block of decoded (or pass-through) audio samples.
#pragma once
#include "framemanager/Frame.h"
#include "siu/CoObject.h"

class AudioFrame : public Frame<zq::md::IAudioFrameBuffer> {
public:
    SIU_INTERFACE_TABLE()

    int sampleRate() override { return m_sampleRate; }
    int channel() override { return m_channel; }
    int frameSize() override { return m_frameSize; }
    int channelLayout() override { return m_channelLayout; }
    int sampleFmt() override { return m_sampleFmt; }
    int flags() override { return m_flags; }

    void construct(int channel, int sampleRate, int frameSize, int channelLayout, int sampleFmt)
    {
        m_channel = channel;
        m_sampleRate = sampleRate;
        m_frameSize = frameSize;
        m_channelLayout = channelLayout;
        m_sampleFmt = sampleFmt;
    }

    static AudioFrame* fromObject(IObject* object)
    {
        return static_cast<AudioFrame*>(static_cast<zq::md::IAudioFrameBuffer*>(
            static_cast<zq::md::IFrameBuffer*>(object)));
    }

protected:
    int32_t m_channel = 0;
    int32_t m_sampleRate = 0;
    int32_t m_frameSize = 0;
    int32_t m_channelLayout = 0;
    int32_t m_sampleFmt = 0;
};

using CoAudioFrame = CoNormalObject<AudioFrame>;
