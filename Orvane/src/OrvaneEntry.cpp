// InnerCreateOrvane: the decoder module's entry point that hands out a new decoder object.
#include "orvane/OrvaneModule.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaDemuxer.h"
#include "MediaInfoHelper.h"

extern "C" zq::md::IOrvaneEx* InnerCreateOrvane()
{
    // ffmpeg 5 registers its formats and codecs by itself; only the network layer needs a call.
    avformat_network_init();
    // Nothing may escape into the host: a decoder that cannot be made is a null decoder.
    try {
        return new MediaDemuxer();
    } catch (...) {
        return nullptr;
    }
}

// The media-information helper: pictures and durations of files, on a worker of its own.
extern "C" zq::md::IMediaFileHelper* CreateFileHelper()
{
    try {
        return new MediaInfoHelper();
    } catch (...) {
        return nullptr;
    }
}
