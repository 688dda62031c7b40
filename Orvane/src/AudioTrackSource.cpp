// Opening, reading and catching up of audio track files.
#include "AudioTrackSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"

namespace {

// Consecutive read errors, none of them the end, after which a track file counts as ended.
constexpr int kMaxConsecutiveReadFailures = 20;

}  // namespace

AudioTrackSource::~AudioTrackSource()
{
    m_queues.deleteAll();
    if (m_format)
        avformat_close_input(&m_format);
}

bool AudioTrackSource::open(const char* path)
{
    m_path = path ? path : "";
    if (avformat_open_input(&m_format, m_path.c_str(), nullptr, nullptr) < 0) {
        m_format = nullptr;
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        return false;
    const int selected = GetDefaultAudioStream(m_format);
    if (selected < 0)
        return false;
    m_selectedStream = selected;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream* stream = m_format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_queues.safeAdd(static_cast<int>(i), new PacketList(stream->time_base));
        else
            stream->discard = AVDISCARD_ALL;
    }
    return true;
}

bool AudioTrackSource::read(int maxLength, bool& full)
{
    full = false;
    if (!m_format || m_eof)
        return false;
    PacketList* selected = m_queues.find(m_selectedStream);
    if (selected && selected->timeLength() >= maxLength) {
        full = true;
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    const int ret = av_read_frame(m_format, packet);
    if (ret < 0) {
        av_packet_free(&packet);
        if (ret == AVERROR_EOF && !m_eof) {
            m_eof = true;
            MediaLog("%s,file:%s eof", "AudioTrackSource::read", m_path.c_str());
        } else if (ret != AVERROR(EAGAIN) && ++m_readFailures >= kMaxConsecutiveReadFailures) {
            // A damaged file that never reads again ends here, or its reader would retry for ever.
            m_eof = true;
            MediaLog("%s,file:%s read failed %d times in a row, err:%d, treated as its end", "AudioTrackSource::read",
                     m_path.c_str(), m_readFailures, ret);
        }
        return false;
    }
    m_readFailures = 0;
    if (PacketList* queue = m_queues.find(packet->stream_index)) {
        queue->push_back(packet);
        return true;
    }
    av_packet_free(&packet);
    return true;
}

bool AudioTrackSource::seek(int64_t ms)
{
    if (!m_format)
        return false;
    const bool ok = av_seek_frame(m_format, -1, ms * 1000, AVSEEK_FLAG_BACKWARD) >= 0;
    if (ok) {
        m_eof = false;
        m_readFailures = 0;
    }
    return ok;
}

void AudioTrackSource::syncToTime(int64_t ms)
{
    seek(ms);
    m_queues.clearAll();
    if (!m_format)
        return;
    while (!m_eof) {
        AVPacket* packet = av_packet_alloc();
        if (!packet)
            return;
        const int ret = av_read_frame(m_format, packet);
        if (ret < 0) {
            av_packet_free(&packet);
            if (ret == AVERROR_EOF) {
                m_eof = true;
                MediaLog("%s,file:%s eof", "syncToTime", m_path.c_str());
            }
            // Other read errors end the catch-up too: the queue simply starts where reading resumes.
            return;
        }
        PacketList* queue = m_queues.find(packet->stream_index);
        if (queue) {
            const int64_t t = PacketTimeMs(packet, queue->timeBase());
            if (t != AV_NOPTS_VALUE && t >= ms) {
                MediaLog("%s, pts:%lld, miniseconds:%lld,diff:%dms", "syncToTime", static_cast<long long>(packet->pts),
                         static_cast<long long>(t), static_cast<int>(t - ms));
                av_packet_free(&packet);
                return;
            }
        }
        av_packet_free(&packet);
    }
}

AudioTrackSourceManager::~AudioTrackSourceManager()
{
    for (auto& entry : m_sources)
        delete entry.second;
}

AudioTrackSource* AudioTrackSourceManager::open(const char* path)
{
    const std::string key = path ? path : "";
    if (AudioTrackSource* known = find(key)) {
        m_current = known;
        return known;
    }
    auto* source = new AudioTrackSource();
    if (!source->open(key.c_str())) {
        delete source;
        return nullptr;
    }
    m_sources[key] = source;
    m_current = source;
    return source;
}

AudioTrackSource* AudioTrackSourceManager::find(const std::string& path) const
{
    auto it = m_sources.find(path);
    return it == m_sources.end() ? nullptr : it->second;
}

bool AudioTrackSourceManager::switchAudioTrack(const char* path, int index)
{
    AudioTrackSource* source = find(path ? path : "");
    if (!source) {
        m_current = nullptr;
        return false;
    }
    m_current = source;
    if (source->queues().contains(index))
        source->setSelectedStream(index);
    return true;
}

void AudioTrackSourceManager::seek(int64_t ms)
{
    if (m_current)
        m_current->seek(ms);
}
