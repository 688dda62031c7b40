// Stream choices and picture helpers over ffmpeg contexts.
#pragma once
#include <cstdint>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Probes only when every stream has codec parameters.
int SafeFindStreamInfo(AVFormatContext* context);
// The largest video stream that is not an attached picture (ffmpeg's choice when none is larger).
int GetDefaultVideoStream(AVFormatContext* context);
// The audio stream with the most channels (at most 8), preferring English among equals; -1 when none.
int GetDefaultAudioStream(AVFormatContext* context);
// Start of the first stream in ms; 0 when unknown or there are no streams.
int64_t FirstStreamStartMs(const AVFormatContext* context);
// Clockwise rotation of a stream's pictures in degrees (0-359), from its display matrix or its "rotate" entry.
int StreamRotationDegrees(const AVStream* stream);

// Library colour format of a planar YUV pixel format, or -1; bitsPerChannel gets its depth.
int YUVPlanerFormatToVideoFormat(AVPixelFormat format, int& bitsPerChannel);
// Display aspect as (numerator, denominator), reduced.
std::pair<int32_t, int32_t> GetVideoAspectRational(const AVCodecContext* context);
int GetCodecSizeAlignment(AVCodecID codec);
// value rounded up to a multiple of the power-of-two alignment.
int Align(int value, int alignment);
// Frame threads of the automatic choice for pictures of this size and rate: each holds pictures in flight, so a
// stream with few pixels a second, which needs few to keep up, gets few; never more than the processors (at
// least one). A rate of 0 (unknown) counts as 30 a second.
int AutoVideoDecodeThreads(int width, int height, double framesPerSecond, int processors);
