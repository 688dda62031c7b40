// The demux thread's hand-off to the HLS demuxer: when a URL goes to it, its callbacks, and its end.
#include <unistd.h>

#include <climits>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaDemuxer.h"
#include "hls/HlsCache.h"
#include "hls/HlsDemuxer.h"
#include "hls/HlsUrl.h"
#include "videocommon/MediaLog.h"

// What ffmpeg's own reader may open for a network playlist the HLS demuxer could not play.
const char* const MediaDemuxer::kNetworkHlsProtocols = "http,https,tls,tcp,crypto";

bool MediaDemuxer::interruptHls(void* self)
{
    auto* demuxer = static_cast<MediaDemuxer*>(self);
    demuxer->sendMediaProfileIfDue();
    const int32_t status = demuxer->m_status.value();
    if (status & MDS_EXIT)
        return true;
    const int pending = demuxer->m_pendingSeeks.load();
    return (status & MDS_SEEKING) ? pending > 1 : pending > 0;
}

bool MediaDemuxer::hlsOpenAborted(void* self)
{
    return static_cast<MediaDemuxer*>(self)->interruptImpl() != 0;
}

void MediaDemuxer::hlsEvent(int event, void* data, int size, void* user)
{
    static_cast<MediaDemuxer*>(user)->callbackEvents(event, data, size);
}

AVFormatContext* MediaDemuxer::openWithHls()
{
    const std::string root = HlsCacheDir::userRoot();
    if (root.empty()) {
        MediaLog("%s, no private cache folder for HLS", "openStream");
        return nullptr;
    }
    auto* hls = new HlsDemuxer(&MediaDemuxer::hlsEvent, this);
    {
        std::lock_guard<std::mutex> guard(m_hlsMutex);
        m_hls = hls;
    }
    HlsDemuxerCallback callback;
    callback.user = this;
    callback.shouldInterrupt = &MediaDemuxer::interruptHls;
    callback.openAborted = &MediaDemuxer::hlsOpenAborted;
    AVFormatContext* context = hls->open(m_url.c_str(), root, &callback);
    if (!context) {
        {
            std::lock_guard<std::mutex> guard(m_hlsMutex);
            m_hls = nullptr;
        }
        hls->release();
    }
    return context;
}

void MediaDemuxer::closeHls()
{
    std::lock_guard<std::mutex> guard(m_hlsMutex);
    if (m_hls)
        m_hls->close();
}

void MediaDemuxer::releaseHls()
{
    HlsDemuxer* hls = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_hlsMutex);
        std::swap(hls, m_hls);
    }
    if (hls)
        hls->release();
}

bool MediaDemuxer::hlsEofReached() const
{
    return m_hls->eofReached();
}
