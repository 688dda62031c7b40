// Audio helpers: the library's sample-format numbers and the pass-through frame sizes.
#include "util/AudioUtil.h"

#include <cmath>

#include "orvane/FrameBuffer.h"

using namespace zq::md;

int GetAudioSampleFormat(AVSampleFormat format)
{
    switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
        return ASF_U8;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        return ASF_S16;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
        return ASF_S32;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
        return ASF_FLOAT;
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP:
        return ASF_DOUBLE;
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_S64P:
        return ASF_S64;
    default:
        return -1;
    }
}

int GetAVSampleFormat(int format)
{
    switch (format) {
    case ASF_U8: return AV_SAMPLE_FMT_U8;
    case ASF_S16: return AV_SAMPLE_FMT_S16;
    case ASF_S32: return AV_SAMPLE_FMT_S32;
    case ASF_S64: return AV_SAMPLE_FMT_S64;
    case ASF_FLOAT: return AV_SAMPLE_FMT_FLT;
    case ASF_DOUBLE: return AV_SAMPLE_FMT_DBL;
    default: return -1;
    }
}

int GetAudioPassthroughSampleFormat(const AVCodecContext* context)
{
    if (!context)
        return -1;
    switch (context->codec_id) {
    case AV_CODEC_ID_AC3:
        return ASF_AC3;
    case AV_CODEC_ID_DTS:
        return context->profile == FF_PROFILE_DTS_HD_HRA ? ASF_DTS_HD : ASF_DTS;
    case AV_CODEC_ID_TRUEHD:
    case AV_CODEC_ID_MLP:
        return ASF_TRUEHD;
    case AV_CODEC_ID_EAC3:
        return ASF_EAC3;
    default:
        return GetAudioSampleFormat(context->sample_fmt);
    }
}

bool IsAudioPassThrough(int format)
{
    return format >= ASF_AC3 && format <= ASF_DTS;
}

int GetPassThroughSampleSize(int format)
{
    switch (format) {
    case ASF_AC3: return 1536;
    case ASF_EAC3: return 6144;
    case ASF_TRUEHD: return 3840;
    case ASF_DTS_HD: return 2048;
    case ASF_DTS: return 512;
    default: return 2048;
    }
}

void EnhanceAudioVolume(int16_t* samples, int frames, int channels, float gain)
{
    if (!samples || frames <= 0 || channels <= 0 || std::fabs(gain - 1.0f) <= 0.000001f)
        return;
    const int64_t count = static_cast<int64_t>(frames) * channels;
    for (int64_t i = 0; i < count; ++i) {
        int value = static_cast<int>(samples[i] * gain);
        if (value > 32767)
            value = 32767;
        else if (value < -32768)
            value = -32768;
        samples[i] = static_cast<int16_t>(value);
    }
}
