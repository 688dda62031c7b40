// The media libraries the engine layer reads subtitles and durations with, opened on first use: the
// program then starts without mapping them and their many dependencies, which the decoder module
// loads on its own thread.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#define CORVEX_MEDIA_FUNCTIONS(X)                                                                                 \
    X(avutil, av_dict_get) X(avutil, av_dict_set) X(avutil, av_dict_free) X(avutil, av_rescale_q)                 \
    X(avutil, av_malloc) X(avutil, av_free) X(avutil, av_freep)                                                   \
    X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_descriptor_get) X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_open2) X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_decode_subtitle2) X(avcodec, avsubtitle_free) X(avcodec, av_packet_alloc)                   \
    X(avcodec, av_packet_unref) X(avcodec, av_packet_free)                                                        \
    X(avformat, avformat_alloc_context) X(avformat, avformat_open_input) X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_close_input) X(avformat, av_read_frame) X(avformat, avio_alloc_context)                  \
    X(avformat, avio_context_free)

namespace Corvex {

struct MediaLibraries {
#define CORVEX_MEDIA_MEMBER(library, name) decltype(&::name) name = nullptr;
    CORVEX_MEDIA_FUNCTIONS(CORVEX_MEDIA_MEMBER)
#undef CORVEX_MEDIA_MEMBER
};

// The opened libraries, or null (logged once) when one of them or of their functions is missing.
const MediaLibraries* mediaLibraries();

}  // namespace Corvex
