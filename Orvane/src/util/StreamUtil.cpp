// Default stream selection and pixel-format mapping used when a source is opened.
#include "util/StreamUtil.h"

extern "C" {
#include <libavutil/display.h>
}

#include <strings.h>

#include <cstdlib>

#include <numeric>

#include "orvane/FrameBuffer.h"
#include "videocommon/MediaLog.h"

int SafeFindStreamInfo(AVFormatContext* context)
{
    if (!context)
        return AVERROR(EINVAL);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (!context->streams[i]->codecpar) {
            MediaLog("%s,AVFormatContext:%p,stream:%d info is nullptr", "SafeFindStreamInfo",
                     static_cast<void*>(context), static_cast<int>(i));
            return 0;
        }
    }
    return avformat_find_stream_info(context, nullptr);
}

int GetDefaultVideoStream(AVFormatContext* context)
{
    if (!context)
        return -1;
    const int best = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int candidate = best;
    int width = 0;
    int height = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->disposition == AV_DISPOSITION_ATTACHED_PIC || !stream->codecpar ||
            stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (stream->codecpar->height > height || stream->codecpar->width > width) {
            candidate = static_cast<int>(i);
            width = stream->codecpar->width;
            height = stream->codecpar->height;
        }
    }
    if (candidate != best) {
        MediaLog("%s,got stream idx:%d != idx from av_find_best_stream %d", "GetDefaultVideoStream", candidate, best);
        return candidate;
    }
    if (best >= 0 && static_cast<unsigned>(best) < context->nb_streams &&
        context->streams[best]->disposition == AV_DISPOSITION_ATTACHED_PIC)
        return -1;
    return best;
}

int GetDefaultAudioStream(AVFormatContext* context)
{
    if (!context)
        return -1;
    int choice = -1;
    int choiceChannels = 0;
    const char* choiceLanguage = nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (!stream->codecpar || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        const int channels = stream->codecpar->ch_layout.nb_channels;
        const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "language", nullptr, 0);
        const char* language = entry ? entry->value : nullptr;
        // The first audio stream is the starting choice, so a source with audio always gets some.
        bool take = choice < 0;
        if (!take && channels > choiceChannels && channels <= 8)
            take = true;
        else if (!take && channels == choiceChannels && language && choiceLanguage &&
                 strcasecmp(language, choiceLanguage) != 0 && strcasecmp(language, "eng") == 0 &&
                 strcasecmp(choiceLanguage, "chs") != 0)
            take = true;
        if (take) {
            choice = static_cast<int>(i);
            choiceChannels = channels;
            choiceLanguage = language;
        }
    }
    return choice;
}

int YUVPlanerFormatToVideoFormat(AVPixelFormat format, int& bitsPerChannel)
{
    bitsPerChannel = 8;
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        return zq::md::VFC_YUV420P;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        return zq::md::VFC_YUV422P;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
        return zq::md::VFC_YUV444P;
    default:
        break;
    }
    struct Deep {
        AVPixelFormat little, big;
        int format, bits;
    };
    static const Deep kDeep[] = {
        {AV_PIX_FMT_YUV420P9LE, AV_PIX_FMT_YUV420P9BE, zq::md::VFC_YUV420P, 9},
        {AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV420P10BE, zq::md::VFC_YUV420P, 10},
        {AV_PIX_FMT_YUV420P12LE, AV_PIX_FMT_YUV420P12BE, zq::md::VFC_YUV420P, 12},
        {AV_PIX_FMT_YUV420P14LE, AV_PIX_FMT_YUV420P14BE, zq::md::VFC_YUV420P, 14},
        {AV_PIX_FMT_YUV420P16LE, AV_PIX_FMT_YUV420P16BE, zq::md::VFC_YUV420P, 16},
        {AV_PIX_FMT_YUV422P9LE, AV_PIX_FMT_YUV422P9BE, zq::md::VFC_YUV422P, 9},
        {AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV422P10BE, zq::md::VFC_YUV422P, 10},
        {AV_PIX_FMT_YUV422P12LE, AV_PIX_FMT_YUV422P12BE, zq::md::VFC_YUV422P, 12},
        {AV_PIX_FMT_YUV422P14LE, AV_PIX_FMT_YUV422P14BE, zq::md::VFC_YUV422P, 14},
        {AV_PIX_FMT_YUV422P16LE, AV_PIX_FMT_YUV422P16BE, zq::md::VFC_YUV422P, 16},
        {AV_PIX_FMT_YUV444P9LE, AV_PIX_FMT_YUV444P9BE, zq::md::VFC_YUV444P, 9},
        {AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_YUV444P10BE, zq::md::VFC_YUV444P, 10},
        {AV_PIX_FMT_YUV444P12LE, AV_PIX_FMT_YUV444P12BE, zq::md::VFC_YUV444P, 12},
        {AV_PIX_FMT_YUV444P14LE, AV_PIX_FMT_YUV444P14BE, zq::md::VFC_YUV444P, 14},
        {AV_PIX_FMT_YUV444P16LE, AV_PIX_FMT_YUV444P16BE, zq::md::VFC_YUV444P, 16},
    };
    for (const Deep& deep : kDeep) {
        if (format == deep.little || format == deep.big) {
            bitsPerChannel = deep.bits;
            return deep.format;
        }
    }
    return -1;
}

std::pair<int32_t, int32_t> GetVideoAspectRational(const AVCodecContext* context)
{
    if (!context)
        return {1, 1};
    AVRational sample = context->sample_aspect_ratio;
    if (sample.num == 0 || sample.den == 0)
        sample = AVRational{1, 1};
    int64_t num = static_cast<int64_t>(context->width) * sample.num;
    int64_t den = static_cast<int64_t>(context->height) * sample.den;
    const int64_t divisor = std::gcd(num, den);
    if (divisor > 0) {
        num /= divisor;
        den /= divisor;
    }
    return {static_cast<int32_t>(num), static_cast<int32_t>(den)};
}

int GetCodecSizeAlignment(AVCodecID codec)
{
    if (codec == AV_CODEC_ID_HEVC)
        return 128;
    if (codec == AV_CODEC_ID_MPEG2VIDEO)
        return 32;
    return 16;
}

int Align(int value, int alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

int AutoVideoDecodeThreads(int width, int height, double framesPerSecond, int processors)
{
    // Each frame thread holds pictures of its own (about 8 MB at 1080p, 28 MB at 2160p), so the count follows the
    // pixels to decode per second: two decode 1080p30 several times faster than it plays, and a decoder that
    // falls behind gets more.
    // A rate that is unknown or implausible counts as 30 a second.
    const double fps = framesPerSecond > 0 && framesPerSecond <= 240 ? framesPerSecond : 30;
    const double pixelsPerSecond = double(width > 0 ? width : 0) * (height > 0 ? height : 0) * fps;
    int wanted = 12;
    if (pixelsPerSecond <= 1920.0 * 1088 * 30.5)
        wanted = 2;
    else if (pixelsPerSecond <= 3840.0 * 2160 * 30.5)
        wanted = 6;
    else if (pixelsPerSecond <= 4096.0 * 2304 * 60.5)
        wanted = 8;
    return processors > 0 ? (processors < wanted ? processors : wanted) : 1;
}

int64_t FirstStreamStartMs(const AVFormatContext* context)
{
    if (!context || context->nb_streams == 0)
        return 0;
    const AVStream* stream = context->streams[0];
    if (stream->start_time == AV_NOPTS_VALUE)
        return 0;
    return av_rescale_q(stream->start_time, stream->time_base, AVRational{1, 1000});
}

int StreamRotationDegrees(const AVStream* stream)
{
    if (!stream)
        return 0;
    // ffmpeg 5 carries the rotation in the display matrix; the old "rotate" entry is read when present.
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix) {
        const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        if (angle == angle) {
            int degrees = static_cast<int>(-angle + (angle < 0 ? 0.5 : -0.5)) % 360;
            if (degrees < 0)
                degrees += 360;
            return degrees;
        }
    }
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "rotate", nullptr, 0);
    return entry ? std::atoi(entry->value) : 0;
}
