// The demux thread: opening the source, the interrupt check, stream announcements and the read loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "MediaDemuxer.h"
#include "hls/HlsLocalPlaylist.h"
#include "hls/HlsUrl.h"
#include "util/StreamUtil.h"
#include "util/UrlText.h"
#include "videocommon/MediaLog.h"

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void silentLog(void*, int, const char*, va_list) {}

// A local path (plain or file:) that names something other than a regular file or a folder: a FIFO, a
// socket or a character device would block the open, or the reads, for as long as nobody writes to it.
// The file a plain path or a file: URL names; empty for other protocols.
std::string localPathOf(const std::string& url)
{
    if (url.rfind("file://", 0) == 0)
        return url.substr(7);
    if (url.rfind("file:", 0) == 0)
        return url.substr(5);
    if (url.empty() || (url.front() != '/' && url.find(':') != std::string::npos))
        return {};
    return url;
}

const char* localNonFileKind(const std::string& url)
{
    const std::string path = localPathOf(url);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return nullptr;
    // Folders (disc structures) and block devices (disc drives) are read as seekable sources.
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode))
        return nullptr;
    if (S_ISFIFO(st.st_mode))
        return "a FIFO";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    if (S_ISCHR(st.st_mode))
        return "a character device";
    return "not a regular file";
}

}  // namespace

void MediaDemuxer::demuxThreadMain()
{
    try {
        MediaLog("%s, start", "demuxerThread");
        m_lastReadRateTime = steadyMs();
        m_demuxTasks->procAllTask();
        int32_t result = openSource();
        if (result <= 0)
            m_status.setFlag(MDS_EXIT);
        else
            m_sourceOpened = true;
        if (result > 0)
            startThumbnails();
        callbackEvents(zq::md::MDT_OpenResult, &result, sizeof(result));
        if (result > 0) {
            m_audioFormatInUse = m_formatContext;
            m_mediaPlugins->setFormatContext(m_formatContext);
            m_mediaPlugins->loadAll(m_options.pluginDirectory);
            announcePluginChapters();
            notifyBookmarks();
            const int64_t start = m_options.startPlayTime;
            if (start != -1)
                av_seek_frame(m_formatContext, -1, start * 1000, AVSEEK_FLAG_BACKWARD);
        }
        for (;;) {
            // Read before the exit flag, as in the decode loops, so that an exit cannot slip past the wait.
            const uint64_t seen = wakeSequence();
            if (m_status.hasFlag(MDS_EXIT))
                break;
            m_demuxTasks->procAllTask();
            bool read = false;
            bool trackReadFailed = false;
            m_readFailedLast = false;
            const int32_t status = m_status.value();
            const bool flushing = (status & MDS_SEEK_FLUSH_PENDING) || m_audioFlushPending > 0;
            if (!flushing && m_readingTrackSource) {
                bool full = false;
                read = m_readingTrackSource->read(m_options.maxBufferingTime, full);
                // A failed read of the track file is retried after a pause, not at once.
                trackReadFailed = !read && !full && !m_readingTrackSource->eof();
                if (read)
                    wakeThreads();
            }
            // After a failed read the next one waits its pause out, however often other threads wake this one.
            const int64_t retryIn = m_readRetryAt - steadyMs();
            if (!(status & MDS_DEMUX_EOF) && !flushing && retryIn <= 0 &&
                ((status & MDS_BUFFERING) || !canStopBuffering(m_options.maxBufferingTime))) {
                read = demuxStream() || read;
                onDemuxing();
            }
            seekImpl();
            if (!read) {
                int wait = trackReadFailed ? kReadRetryFirstMs : kUntilWoken;
                // A seek of this pass may have cleared the pause: only what is left of it counts.
                const int64_t pauseLeft = m_readRetryAt - steadyMs();
                if (m_readFailedLast) {
                    wait = readRetryDelayMs();
                    m_readRetryAt = steadyMs() + wait;
                } else if (pauseLeft > 0 && !m_status.hasFlag(MDS_DEMUX_EOF)) {
                    wait = static_cast<int>(pauseLeft);
                }
                const int32_t now = m_status.value();
                const bool endPending = (now & MDS_DEMUX_EOF) && !(now & MDS_PLAY_ENDED) && !flushing;
                if (endPending && (wait == kUntilWoken || wait > kEndRecheckMs))
                    wait = kEndRecheckMs;
                waitForWork(seen, wait);
                if (endPending && m_sourceOpened) {
                    m_endCheckedAt = UINT64_MAX;
                    handleBuffering(true);
                }
            }
        }
    } catch (const std::exception& e) {
        MediaLog("%s, exception:%s", "demuxerThread", e.what());
        m_status.setFlag(MDS_EXIT);
    }
    stopAudioThread();
    m_audioPacketLists.clearAll();
    if (m_videoThread) {
        MediaLog("%s begin stop video decode thread", "demuxerThread");
        stopVideoThread();
        MediaLog("%s video decode thread exit", "demuxerThread");
    }
    m_videoPackets.clear();
    MediaLog("%s, stop", "demuxerThread");
}

void MediaDemuxer::restartDeadline(int32_t lengthMs)
{
    m_deadlineStart = steadyMs();
    m_deadlineLength = lengthMs;
}

int MediaDemuxer::interrupt(void* self)
{
    return static_cast<MediaDemuxer*>(self)->interruptImpl();
}

int MediaDemuxer::interruptImpl()
{
    const bool passed = steadyMs() - m_deadlineStart.load() > m_deadlineLength.load();
    const int32_t status = m_status.value();
    if (((status & MDS_OPEN_TIMEOUT) != 0) != passed)
        m_status.setFlag(MDS_OPEN_TIMEOUT, passed);
    if ((status & MDS_EXIT) || (passed && m_options.enableStreamOpenTimeout != 0)) {
        m_status.setFlag(MDS_INTERRUPTED);
        return 1;
    }
    sendMediaProfileIfDue();
    return 0;
}

void MediaDemuxer::sendMediaProfileIfDue()
{
    const int64_t now = steadyMs();
    int64_t last = m_lastMediaProfileTime.load();
    if (now - last < 1000 || !m_lastMediaProfileTime.compare_exchange_strong(last, now))
        return;
    zq::md::MediaProfile profile;
    {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        profile = m_mediaProfile;
    }
    callbackEvents(zq::md::MDT_MediaProfile, &profile, sizeof(profile));
}

bool MediaDemuxer::openWithPlugins()
{
    AVFormatContext* context = m_demuxPlugins->openStream(m_url.c_str());
    if (!context)
        return false;
    MediaLog("%s, a demuxer plug-in opened the source", "openStream");
    m_formatContext = context;
    return true;
}

bool MediaDemuxer::openWithFFmpeg(const char* protocolWhitelist)
{
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return false;
    context->interrupt_callback.callback = &MediaDemuxer::interrupt;
    context->interrupt_callback.opaque = this;
    AVDictionary* dict = nullptr;
    for (const auto& [key, value] : m_options.avDict)
        av_dict_set(&dict, key.c_str(), value.c_str(), 0);
    if (protocolWhitelist)
        av_dict_set(&dict, "protocol_whitelist", protocolWhitelist, 0);
    const int ret = avformat_open_input(&context, m_url.c_str(), nullptr, &dict);
    av_dict_free(&dict);
    if (ret < 0) {
        // ffmpeg frees the context on failure.
        return false;
    }
    m_formatContext = context;
    return true;
}

int MediaDemuxer::openSource()
{
    av_log_set_callback(&silentLog);
    restartDeadline(m_options.streamOpenTimeoutTime);
    const std::string shownUrl = RedactUrl(m_url);
    if (const char* kind = localNonFileKind(m_url)) {
        MediaLog("%s, open %s refused: it is %s, which cannot be read as a media file", "openStream",
                 shownUrl.c_str(), kind);
        return zq::md::OPEN_FAILED;
    }
    if (const std::string path = localPathOf(m_url); !path.empty()) {
        if (const std::string why = CheckLocalHlsPlaylist(path); !why.empty()) {
            MediaLog("%s, open %s refused: %s", "openStream", shownUrl.c_str(), why.c_str());
            return zq::md::OPEN_FAILED;
        }
    }

    // HLS by URL first; what it cannot play goes to the demuxer plug-ins and ffmpeg (the plug-ins first
    // unless the host asks for ffmpeg first), ffmpeg then opening network protocols only.
    const bool hlsByUrl = HlsUrlWanted(m_url);
    if (hlsByUrl)
        m_formatContext = openWithHls();
    if (!m_formatContext) {
        m_demuxPlugins->initialize(m_options.pluginDirectory);
        m_demuxPlugins->setInterrupt([this] { return interruptImpl(); });
        m_demuxPlugins->setReadCanceler([this] { return interruptHls(this) ? 1 : 0; });
        m_demuxPlugins->setBizType(MediaPlugin::BUSINESS_PLAYBACK);
        m_demuxPlugins->setDecoder(this);
        m_demuxPlugins->setChapterIdx(m_options.selectChapter);
        const char* whitelist = hlsByUrl && HlsIsFetchableUrl(m_url) ? kNetworkHlsProtocols : nullptr;
        const std::function<bool()> openers[2] = {[this] { return openWithPlugins(); },
                                                  [this, whitelist] { return openWithFFmpeg(whitelist); }};
        const bool pluginsFirst = m_options.demuxPluginFirst != 0;
        if (!openers[pluginsFirst ? 0 : 1]())
            openers[pluginsFirst ? 1 : 0]();
        // HLS by format: a playlist ffmpeg recognised behind a URL that did not say so.
        if (m_formatContext && !hlsByUrl && !m_demuxPlugins->hasStream() && m_formatContext->iformat &&
            std::strstr(m_formatContext->iformat->name, "hls") && HlsIsFetchableUrl(m_url)) {
            if (AVFormatContext* hls = openWithHls()) {
                avformat_close_input(&m_formatContext);
                m_formatContext = hls;
            } else if (m_formatContext->pb) {
                m_formatContext->pb->seekable = 0;
            }
        }
    }

    if (m_formatContext) {
        m_formatContext->interrupt_callback.callback = &MediaDemuxer::interrupt;
        m_formatContext->interrupt_callback.opaque = this;
        const int found = SafeFindStreamInfo(m_formatContext);
        MediaLog("%s,avformat_find_stream_info ret:%d", "openStream", found);
        bool playable = false;
        for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
            const AVCodecParameters* par = m_formatContext->streams[i]->codecpar;
            if (par && (par->codec_type == AVMEDIA_TYPE_VIDEO || par->codec_type == AVMEDIA_TYPE_AUDIO))
                playable = true;
        }
        if (playable) {
            MediaLog("%s, open %s success", "openStream", shownUrl.c_str());
            dumpStream();
            return zq::md::OPEN_OK;
        }
        // Nothing to decode means no thread would ever report an end: fail now instead.
        dumpStream();
        if (!m_demuxPlugins->closeStream(m_formatContext))
            avformat_close_input(&m_formatContext);
    }
    const int32_t status = m_status.value();
    int code = zq::md::OPEN_FAILED;
    if (status & MDS_OPEN_TIMEOUT)
        code = zq::md::OPEN_TIMEOUT;
    else if (status & MDS_INTERRUPTED)
        code = zq::md::OPEN_ABORTED;
    MediaLog("%s, open %s failed, err code:%d", "openStream", shownUrl.c_str(), code);
    return code;
}

void MediaDemuxer::dumpStream()
{
    AVFormatContext* context = m_formatContext;
    if (!context->nb_streams) {
        MediaLog("%s,no media stream found", "dumpStream");
        return;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        const int index = static_cast<int>(i);
        if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            MediaLog("%s, stream:%d, subtitle id:%d", "dumpStream", index, static_cast<int>(par->codec_id));
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            MediaLog("%s, stream:%d,sample rate:%d,channels:%d,layout:%d,id:%d", "dumpStream", index,
                     par->sample_rate, par->ch_layout.nb_channels,
                     static_cast<int>(par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par->ch_layout.u.mask : 0),
                     static_cast<int>(par->codec_id));
            m_audioPacketLists.safeAdd(index, new PacketList(stream->time_base));
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            MediaLog("%s, stream:%d,width:%d,height:%d,pixfmt:%d,id:%d,colorspace:%d,colorprimary:%d,transferfunc:%d",
                     "dumpStream", index, par->width, par->height, par->format, static_cast<int>(par->codec_id),
                     static_cast<int>(par->color_space), static_cast<int>(par->color_primaries),
                     static_cast<int>(par->color_trc));
        }
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.data &&
            stream->attached_pic.size > 0) {
            const int32_t n = stream->attached_pic.size;
            auto* block = static_cast<uint8_t*>(std::calloc(1, 5 + static_cast<size_t>(n)));
            if (!block)
                continue;
            std::memcpy(block, &n, sizeof(n));
            std::memcpy(block + 4, stream->attached_pic.data, static_cast<size_t>(n));
            callbackEvents(zq::md::MDT_AttachedPicture, block, 5 + n);
            std::free(block);
        }
    }
}

void MediaDemuxer::announcePluginChapters()
{
    int count = 0, index = -1;
    const MediaPlugin::ChapterRecord* records = m_demuxPlugins->getChapters(count, index);
    std::vector<int32_t> values;
    for (int i = 0; records && i < count; ++i)
        values.push_back(records[i].value);
    notifyChapters(values, index);
}

void MediaDemuxer::notifyChapters(const std::vector<int32_t>& chapters, int current)
{
    if (chapters.size() < 2)
        return;
    const int32_t count = static_cast<int32_t>(chapters.size());
    const size_t size = 16 + 8 * chapters.size();
    auto* block = static_cast<uint8_t*>(std::calloc(1, size));
    if (!block) {
        // Without a block the event still tells that chapters exist, with nothing to read.
        callbackEvents(zq::md::MDT_Chapters, nullptr, 0);
        return;
    }
    std::memcpy(block, &count, 4);
    std::memcpy(block + 4, &current, 4);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t value = chapters[static_cast<size_t>(i)];
        std::memcpy(block + 8 + 8 * i, &value, 8);
    }
    callbackEvents(zq::md::MDT_Chapters, block, static_cast<int>(size));
    std::free(block);
}

void MediaDemuxer::notifyBookmarks()
{
    AVFormatContext* context = m_formatContext;
    if (!context || context->nb_chapters == 0)
        return;
    const int32_t count = static_cast<int32_t>(context->nb_chapters);
    const size_t size = 24 + 20 * static_cast<size_t>(count);
    auto* block = static_cast<uint8_t*>(std::calloc(1, size));
    if (!block)
        return;
    std::memcpy(block, &count, 4);
    for (int32_t i = 0; i < count; ++i) {
        const AVChapter* chapter = context->chapters[i];
        const int32_t id = static_cast<int32_t>(chapter->id);
        const int64_t start = av_rescale_q(chapter->start, chapter->time_base, AVRational{1, 1000});
        const int64_t end = av_rescale_q(chapter->end, chapter->time_base, AVRational{1, 1000});
        uint8_t* at = block + 4 + 20 * i;
        std::memcpy(at, &id, 4);
        std::memcpy(at + 4, &start, 8);
        std::memcpy(at + 12, &end, 8);
    }
    callbackEvents(zq::md::MDT_Bookmarks, block, static_cast<int>(size));
    std::free(block);
}
