// Sample-format, rate and layout conversion of decoded audio.
#include "Resampler.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "videocommon/MediaLog.h"

namespace {

int channelsOf(int64_t layout)
{
    return __builtin_popcountll(static_cast<uint64_t>(layout));
}

}  // namespace

double RematrixVolume(int64_t srcLayout, int64_t dstLayout)
{
    const int difference = channelsOf(srcLayout) - channelsOf(dstLayout);
    if (difference <= 0)
        return 1.2;
    double v;
    if ((srcLayout & AV_CH_LOW_FREQUENCY) && !(dstLayout & AV_CH_LOW_FREQUENCY))
        v = (difference - 1) * 0.7071 + 1.0 + 0.5;
    else
        v = difference * 0.7071 + 1.0;
    return std::max(v, 1.2);
}

int Resampler::resample(const AudioSampleDesc& src, const AudioSampleDesc& dst, AVFrame* frame, uint8_t** out)
{
    if (!frame || !out || frame->sample_rate <= 0)
        return -1;
    if (!m_context || src != m_src || dst != m_dst) {
        destroy();
        m_src = src;
        m_dst = dst;
        m_initFailed = false;
        m_context = swr_alloc();
        if (!m_context) {
            m_initFailed = true;
            return -1;
        }
        AVChannelLayout in{}, outLayout{};
        av_channel_layout_from_mask(&in, static_cast<uint64_t>(src.channelLayout));
        av_channel_layout_from_mask(&outLayout, static_cast<uint64_t>(dst.channelLayout));
        av_opt_set_chlayout(m_context, "in_chlayout", &in, 0);
        av_opt_set_int(m_context, "in_sample_rate", src.sampleRate, 0);
        av_opt_set_sample_fmt(m_context, "in_sample_fmt", static_cast<AVSampleFormat>(src.sampleFormat), 0);
        av_opt_set_chlayout(m_context, "out_chlayout", &outLayout, 0);
        av_opt_set_int(m_context, "out_sample_rate", dst.sampleRate, 0);
        av_opt_set_sample_fmt(m_context, "out_sample_fmt", static_cast<AVSampleFormat>(dst.sampleFormat), 0);
        av_opt_set_double(m_context, "rematrix_volume", RematrixVolume(src.channelLayout, dst.channelLayout), 0);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&outLayout);
        const int ret = swr_init(m_context);
        if (ret < 0) {
            MediaLog("%s,swr_init fail,ret:%d", "resample", ret);
            m_initFailed = true;
        }
    }
    if (m_initFailed)
        return -1;
    const int64_t maximum = av_rescale_rnd(swr_get_delay(m_context, frame->sample_rate) + frame->nb_samples,
                                           dst.sampleRate, frame->sample_rate, AV_ROUND_UP);
    if (maximum <= 0 || maximum > (1 << 24))
        return -1;
    if (maximum > m_capacity) {
        if (m_buffer) {
            av_freep(&m_buffer[0]);
            av_freep(&m_buffer);
        }
        m_capacity = 0;
        int lineSize = 0;
        if (av_samples_alloc_array_and_samples(&m_buffer, &lineSize, channelsOf(dst.channelLayout),
                                               static_cast<int>(maximum), static_cast<AVSampleFormat>(dst.sampleFormat),
                                               0) < 0) {
            MediaLog("%s,av_samples_alloc_array_and_samples fail", "resample");
            m_buffer = nullptr;
            return -1;
        }
        m_capacity = static_cast<int>(maximum);
    }
    const uint8_t* input[AV_NUM_DATA_POINTERS];
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        input[i] = frame->extended_data && i < 8 ? frame->extended_data[i] : frame->data[i];
    // A mono pick of one side of a stereo source: that side feeds both inputs.
    if (channelsOf(src.channelLayout) == 2 && av_sample_fmt_is_planar(static_cast<AVSampleFormat>(src.sampleFormat))) {
        if (dst.channelLayout == AV_CH_FRONT_LEFT)
            input[1] = input[0];
        else if (dst.channelLayout == AV_CH_FRONT_RIGHT && input[1])
            input[0] = input[1];
    }
    const int converted = swr_convert(m_context, m_buffer, m_capacity, input, frame->nb_samples);
    if (converted < 0)
        return converted;
    *out = m_buffer[0];
    return converted;
}

void Resampler::destroy()
{
    if (m_buffer) {
        av_freep(&m_buffer[0]);
        av_freep(&m_buffer);
    }
    m_capacity = 0;
    swr_free(&m_context);
}
