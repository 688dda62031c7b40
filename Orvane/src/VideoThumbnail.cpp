// The thumbnail extractor: requests handed over under a mutex, one extraction at a time on the
// extractor's own thread with its own format and codec contexts.
#include "VideoThumbnail.h"

#include <chrono>
#include <cstring>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "framemanager/FrameFactories.h"
#include "framemanager/VideoFrame.h"
#include "util/FrameColourOf.h"
#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

VideoFrame* createFrame(const SiuFactory& factory)
{
    void* out = nullptr;
    factory.createObject(nullptr, "IVideoFrameBuffer", &out);
    return out ? static_cast<VideoFrame*>(static_cast<zq::md::IVideoFrameBuffer*>(out)) : nullptr;
}

// What the extractor's plug-ins see as their decoder: the user pointers it was lent, and nothing else.
class UserPointerLender final : public zq::md::IOrvaneEx {
public:
    explicit UserPointerLender(std::map<std::string, void*> pointers) : m_pointers(std::move(pointers)) {}

    bool open(const char*, zq::md::OrvaneCallback, void*) override { return false; }
    zq::md::IFrameBuffer* getFrameBuffer(bool) override { return nullptr; }
    zq::md::IFrameBuffer* popFrameBuffer(bool) override { return nullptr; }
    void release() override {}
    void setHardwareDecode(bool) override {}
    zq::md::INameValuePairList* getMetaData() override { return nullptr; }
    void setHardwareOutputType(zq::md::HardwareOutputType) override {}
    void setDecodeEnable(zq::md::DecodingFlags) override {}
    void setVideoFrameColorFormat(zq::md::VideoFrameColorFormat) override {}
    zq::md::IFrameBuffer* getNextBuffer(zq::md::IFrameBuffer*) override { return nullptr; }
    void seek(int64_t) override {}
    void setMaxBufferingTime(int) override {}
    void setAudioSpeed(float) override {}
    void setServiceContext(zq::md::ServiceContext) override {}
    void setVolumn(int) override {}
    void cleanCachedFrames() override {}
    void removeCallback() override {}
    void setPreferedOperation(zq::md::PreferredOperations, bool) override {}
    bool isPreferredOperation(zq::md::PreferredOperations) override { return false; }
    bool setOption(zq::md::OrvaneOptions, void*, int) override { return false; }
    int getType() override { return zq::md::ORVANE_TYPE_FFMPEG; }
    zq::md::IMediaPluginManager* getPluginManager() override { return nullptr; }
    void dispatchEvent(const char*, void*, int) override {}
    void setUserPointer(const char*, void*) override {}
    void* getUserPointer(const char* key) override
    {
        if (!key)
            return nullptr;
        const auto it = m_pointers.find(key);
        return it == m_pointers.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, void*> m_pointers;
};

}  // namespace

VideoThumbnail::~VideoThumbnail() { stop(); }

int VideoThumbnail::interrupt(void* self) { return static_cast<VideoThumbnail*>(self)->m_stop.load() ? 1 : 0; }

bool VideoThumbnail::start(const std::string& path, Callback callback, int32_t serviceContext)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
    m_path = path;
    m_callback = std::move(callback);
    m_serviceContext = serviceContext;
    m_started = true;
    // Requests made before the start wait for the next one to start the thread.
    return true;
}

void VideoThumbnail::getThumbnail(const zq::md::RequestVideoThumbnail& request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread && m_started && !m_stop) {
            try {
                m_thread = std::make_unique<std::thread>(&VideoThumbnail::thumbnailLoop, this);
            } catch (const std::exception& e) {
                MediaLog("%s, cannot start thread:%s", "VideoThumbnail", e.what());
            }
        }
        if (request.keep)
            m_kept.push_back(request);
        else
            m_newestOnly.push_back(request);
    }
    m_lastRequestMs = steadyMs();
    m_wake.notify_all();
}

void VideoThumbnail::stop()
{
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_cancel = true;
        m_started = false;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread && thread->joinable())
        thread->join();
    av_frame_free(&m_frame);
    closeCodec();
    sws_freeContext(m_scale);
    m_scale = nullptr;
    if (m_format && !(m_plugins && m_plugins->closeStream(m_format)))
        avformat_close_input(&m_format);
    m_plugins.reset();
    m_lender.reset();
    m_streamIndex = -1;
}

void VideoThumbnail::closeCodec()
{
    if (m_codec) {
        avcodec_free_context(&m_codec);
        m_codecOpen = false;
    }
}

bool VideoThumbnail::openInput()
{
    m_plugins = std::make_unique<DemuxerPluginManager>();
    m_plugins->initialize(m_pluginDir);
    m_plugins->setInterrupt([this] { return interrupt(this); });
    // A plug-in whose source lives with the playing decoder (the torrent engine's streams) finds it here.
    m_lender = std::make_shared<UserPointerLender>(m_userPointers);
    m_plugins->setDecoder(m_lender.get());
    if (AVFormatContext* byPlugin = m_plugins->openStream(m_path.c_str())) {
        m_format = byPlugin;
        return findVideoStream();
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return false;
    context->interrupt_callback.callback = &VideoThumbnail::interrupt;
    context->interrupt_callback.opaque = this;
    AVDictionary* dict = nullptr;
    av_dict_set(&dict, "ignore_editlist", "1", 0);
    int result = avformat_open_input(&context, m_path.c_str(), nullptr, &dict);
    av_dict_free(&dict);
    if (result < 0) {
        MediaLog("%s, open failed:%d", "VideoThumbnail", result);
        return false;  // avformat_open_input freed the context
    }
    m_format = context;
    return findVideoStream();
}

bool VideoThumbnail::findVideoStream()
{
    if (SafeFindStreamInfo(m_format) < 0) {
        MediaLog("%s, no stream info", "VideoThumbnail");
        return false;
    }
    m_streamIndex = GetDefaultVideoStream(m_format);
    if (m_streamIndex < 0) {
        MediaLog("%s, no video stream", "VideoThumbnail");
        return false;
    }
    m_frame = av_frame_alloc();
    return m_frame != nullptr;
}

bool VideoThumbnail::takeRequest(zq::md::RequestVideoThumbnail& out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stop)
        return false;
    if (!m_newestOnly.empty()) {
        out = m_newestOnly.back();
        m_newestOnly.clear();
        return true;
    }
    if (!m_kept.empty()) {
        out = m_kept.front();
        m_kept.pop_front();
        return true;
    }
    // Idle: the codec goes after a quiet spell; a request or the stop wakes the thread.
    if (m_codec && steadyMs() - m_lastRequestMs.load() > kIdleCloseMs) {
        lock.unlock();
        closeCodec();
        lock.lock();
    }
    m_wake.wait_for(lock, std::chrono::milliseconds(m_codec ? 200 : 1000));
    return false;
}

void VideoThumbnail::thumbnailLoop()
{
    MediaLog("%s, start, chapter:%d", "thumbnailLoop", m_chapter.load());
    if (!openInput()) {
        // Later requests are kept but never answered: the thread does not start again.
        MediaLog("%s, cannot open %s", "thumbnailLoop", m_path.c_str());
        return;
    }
    while (!m_stop) {
        if (m_paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        zq::md::RequestVideoThumbnail request{};
        if (!takeRequest(request))
            continue;
        if (!m_codec) {
            const AVStream* stream = m_format->streams[m_streamIndex];
            const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
            m_codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
            if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) {
                closeCodec();
                continue;
            }
            long processors = sysconf(_SC_NPROCESSORS_CONF);
            m_codec->thread_count = processors > 0 ? int(processors) : 1;
            // Slices only: frame threads hold back the first picture until as many packets as
            // threads went in, and a thumbnail wants one picture as soon as it is decoded.
            m_codec->thread_type = FF_THREAD_SLICE;
            m_codec->pkt_timebase = stream->time_base;
            if (avcodec_open2(m_codec, decoder, nullptr) < 0) {
                MediaLog("%s, codec open failed", "thumbnailLoop");
                closeCodec();
                continue;
            }
            m_codecOpen = true;
            ++m_codecOpens;
        }
        getThumbnailImpl(request);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MediaLog("%s, end", "thumbnailLoop");
}

void VideoThumbnail::getThumbnailImpl(const zq::md::RequestVideoThumbnail& request)
{
    m_cancel = false;
    const AVStream* stream = m_format->streams[m_streamIndex];
    const AVRational tb = stream->time_base;
    // A demuxer plug-in that seeks itself answers with a non-zero low byte.
    if (!(m_plugins->seekStream(request.pts) & 0xff) &&
        av_seek_frame(m_format, -1, request.pts * 1000, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m_format, -1, request.pts * 1000, 0);
    avcodec_flush_buffers(m_codec);
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    bool keyframeSeen = false, done = false, draining = false;
    while (!done && !m_cancel && !m_stop) {
        if (!draining) {
            int r = m_plugins->readStream(packet);
            if (r != 0)
                r = av_read_frame(m_format, packet);
            if (r == AVERROR_EOF) {
                // The last pictures sit in the decoder: drain them.
                draining = true;
                avcodec_send_packet(m_codec, nullptr);
            } else if (r < 0) {
                MediaLog("%s, read failed:%d", "getThumbnailImpl", r);
                break;
            } else {
                bool use = packet->stream_index == m_streamIndex;
                if (use && !keyframeSeen)
                    keyframeSeen = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                if (use && keyframeSeen) {
                    avcodec_send_packet(m_codec, packet);
                    // Any picture will do: the keyframe comes out at once instead of after the
                    // decoder's reordering delay.
                    if (!request.exact) {
                        draining = true;
                        avcodec_send_packet(m_codec, nullptr);
                    }
                }
                av_packet_unref(packet);
                if (!use || !keyframeSeen)
                    continue;
            }
        }
        for (;;) {
            int r = avcodec_receive_frame(m_codec, m_frame);
            if (r == AVERROR_EOF) {
                done = true;
                break;
            }
            if (r < 0)
                break;
            int64_t t = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp : m_frame->pts;
            int64_t timeMs = t == AV_NOPTS_VALUE ? request.pts : t * tb.num * 1000 / tb.den;
            if (!request.exact || timeMs >= request.pts) {
                deliver(request, m_frame, timeMs);
                done = true;
            }
            av_frame_unref(m_frame);
            if (done)
                break;
        }
    }
    av_packet_free(&packet);
}

bool VideoThumbnail::deliver(const zq::md::RequestVideoThumbnail& request, AVFrame* picture, int64_t timeMs)
{
    const int width = request.width > 0 ? request.width : picture->width;
    const int height = request.height > 0 ? request.height : picture->height;
    if (width <= 0 || height <= 0 || picture->width <= 0 || picture->height <= 0)
        return false;
    VideoFrame* frame = nullptr;
    if (m_serviceContext != zq::md::SERVICE_LOCAL)
        frame = createFrame(g_siu_factory_SharedMemmoryVideoFrame);
    else
        frame = createFrame(g_siu_factory_VideoFrame);
    if (!frame)
        return false;
    frame->setOutputType(zq::md::HOT_CPU_FRAME);
    if (!frame->construct(width, height, true, nullptr) || !frame->initFrame()) {
        frame->primary()->release();
        return false;
    }
    m_scale = sws_getCachedContext(m_scale, picture->width, picture->height, AVPixelFormat(picture->format), width,
                                   height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    int size = 0;
    uint8_t* buffer = frame->buffer(&size);
    if (!m_scale || !buffer || size < width * height * 4) {
        frame->primary()->release();
        return false;
    }
    UseFrameColour(m_scale, picture);
    uint8_t* planes[4] = {buffer, nullptr, nullptr, nullptr};
    int strides[4] = {size / height, 0, 0, 0};
    sws_scale(m_scale, picture->data, picture->linesize, 0, picture->height, planes, strides);
    frame->setColorFormat(zq::md::VFC_RGB32);
    frame->setPitch(size / height);
    frame->setPts(timeMs);
    frame->setReadPos(request.userValue);
    if (m_callback)
        m_callback(frame->primary());
    frame->primary()->release();
    return true;
}
