#include "MediaInfoHelper.h"

#include <algorithm>
#include <chrono>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "framemanager/FrameFactories.h"
#include "framemanager/VideoFrame.h"
#include "util/FrameColourOf.h"
#include "util/PluginDir.h"
#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"
#include "videocommon/TextConvert.h"

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A file that gives this many packets without a picture has none worth waiting for.
constexpr int kMaxPacketsForPicture = 5000;
// Pictures larger than this are not made, whatever the caller asks.
constexpr int kMaxSide = 8192;

// Reads the next packet; stops on a read error or when asked to, and never loops on a source that keeps failing.
int boundedReadPacket(AVFormatContext* context, DemuxerPluginManager& plugins, AVPacket* packet, const std::atomic<bool>& stop)
{
    for (int tries = 0; tries < 8 && !stop; ++tries) {
        int ret = plugins.readStream(packet);
        if (ret != 0)
            ret = av_read_frame(context, packet);
        if (ret != AVERROR(EAGAIN))
            return ret;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 << tries));
    }
    return AVERROR_EXIT;
}

}  // namespace

MediaInfoHelper::~MediaInfoHelper()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker && m_worker->joinable())
        m_worker->join();
    m_plugins.reset();
}

void MediaInfoHelper::release() { delete this; }

void MediaInfoHelper::initialize(zq::md::MediaFileCallback callback, void* user, const wchar_t* pluginSubDir)
{
    m_callback = callback;
    m_user = user;
    m_pluginDir = GetPluginLoadDir(pluginSubDir ? pluginSubDir : L"");
    if (!m_worker)
        m_worker = std::make_unique<std::thread>([this] { mainThread(); });
}

void MediaInfoHelper::setImageSize(int outW, int outH, int64_t timeMs, float ratio, bool adapt)
{
    m_outW = outW;
    m_outH = outH;
    m_defaultTimeMs = timeMs;
    m_ratio = ratio;
    m_adapt = adapt;
    MediaLog("%s outW:%d,outH:%d,time:%lld,ratio:%.2f,adapt:%d", "setImageSize", outW, outH,
             static_cast<long long>(timeMs), ratio, adapt ? 1 : 0);
}

void MediaInfoHelper::addFiles(const wchar_t** paths, int count)
{
    if (!paths || count <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < count; ++i)
            if (paths[i])
                m_queue.emplace_back(paths[i]);
    }
    m_wake.notify_all();
}

void MediaInfoHelper::addOneFile(const wchar_t* path, int64_t timeMs, int retry)
{
    if (!path)
        return;
    const std::wstring file(path);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (file == m_currentFile)
            return;
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), file), m_queue.end());
        m_queue.push_front(file);
        m_fileOptions[file] = FileOptions{timeMs, retry};
    }
    m_wake.notify_all();
}

int MediaInfoHelper::interrupt(void* self)
{
    auto* helper = static_cast<MediaInfoHelper*>(self);
    if (steadyMs() - helper->m_openStartMs.load() > helper->m_timeoutMs.load())
        return 1;
    return helper->m_stop.load() ? 1 : 0;
}

void MediaInfoHelper::mainThread()
{
    MediaLog("%s start", "mainThread");
    m_plugins = std::make_unique<DemuxerPluginManager>();
    m_plugins->initialize(m_pluginDir);
    m_plugins->setInterrupt([this] { return interrupt(this); });
    for (;;) {
        std::wstring path;
        FileOptions options{m_defaultTimeMs.load(), 0};
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Idle, the worker sleeps until a file or the end comes.
            m_wake.wait(lock, [&] { return m_stop.load() || !m_queue.empty(); });
            if (m_stop)
                break;
            path = m_queue.front();
            m_queue.pop_front();
            auto it = m_fileOptions.find(path);
            if (it != m_fileOptions.end()) {
                options = it->second;
                m_fileOptions.erase(it);
            }
            m_currentFile = path;
        }
        getOneFileInfo(path, options.timeMs, m_ratio, m_outW, m_outH, m_adapt, options.retry);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentFile.clear();
    }
    MediaLog("%s stop", "mainThread");
}

void MediaInfoHelper::getOneFileInfo(const std::wstring& path, int64_t timeMs, float ratio, int outW, int outH,
                                     bool adapt, int retry)
{
    m_openStartMs = steadyMs();
    m_timeoutMs = 10000;
    const std::string file = DuvovArevov::WsToUtf8(path);
    zq::md::MediaFileSnapshot snapshot{};

    AVFormatContext* context = m_plugins->openStream(file.c_str());
    if (!context) {
        context = avformat_alloc_context();
        if (context) {
            context->interrupt_callback.callback = &MediaInfoHelper::interrupt;
            context->interrupt_callback.opaque = this;
            AVDictionary* dict = nullptr;
            av_dict_set(&dict, "ignore_editlist", "1", 0);
            if (avformat_open_input(&context, file.c_str(), nullptr, &dict) < 0)
                context = nullptr;  // ffmpeg frees it on failure
            av_dict_free(&dict);
        }
    }
    if (!context) {
        MediaLog("%s,file:%s fail", "getOneFileInfo", file.c_str());
        if (m_callback)
            m_callback(path.c_str(), &snapshot, m_user);
        return;
    }
    SafeFindStreamInfo(context);
    const int64_t duration = context->duration > 0 ? context->duration / 1000 : 0;
    const int video = GetDefaultVideoStream(context);
    VideoFrame* frame = nullptr;
    int64_t position = 0;
    const bool hasVideo = video >= 0 && context->streams[video]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    if (hasVideo) {
        AVStream* stream = context->streams[video];
        if (timeMs == -1)
            timeMs = m_defaultTimeMs;
        const int rotation = StreamRotationDegrees(stream);
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(stream->start_time, stream->time_base, AVRational{1, 1000});
        position = start + (timeMs <= duration ? timeMs : static_cast<int64_t>(duration * ratio));
        if (!(m_plugins->seekStream(position) & 0xff))
            av_seek_frame(context, -1, position * 1000, AVSEEK_FLAG_BACKWARD);
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        const bool open = decoder && avcodec_parameters_to_context(decoder, stream->codecpar) >= 0 &&
                          (decoder->pkt_timebase = stream->time_base, avcodec_open2(decoder, codec, nullptr) >= 0);
        AVPacket* packet = av_packet_alloc();
        AVFrame* picture = av_frame_alloc();
        bool keySeen = false, done = false, draining = false;
        for (int packets = 0; open && packet && picture && !done && !m_stop && packets < kMaxPacketsForPicture; ++packets) {
            if (!draining) {
                const int ret = boundedReadPacket(context, *m_plugins, packet, m_stop);
                if (ret < 0) {
                    // At the end the decoder still holds the pictures it delayed.
                    if (!keySeen)
                        break;
                    draining = true;
                    avcodec_send_packet(decoder, nullptr);
                } else if (packet->stream_index != video || (!keySeen && !(packet->flags & AV_PKT_FLAG_KEY))) {
                    av_packet_unref(packet);
                    continue;
                } else {
                    keySeen = true;
                    m_plugins->onRead(packet);
                    const int sent = avcodec_send_packet(decoder, packet);
                    av_packet_unref(packet);
                    if (sent < 0 && sent != AVERROR(EAGAIN))
                        continue;
                }
            }
            const int got = avcodec_receive_frame(decoder, picture);
            if (got == AVERROR(EAGAIN))
                continue;
            if (got < 0)
                break;
            done = true;
            int w = std::min(outW, kMaxSide), h = std::min(outH, kMaxSide);
            if (adapt && picture->width > 0 && picture->height > 0) {
                const auto aspect = GetVideoAspectRational(decoder);
                const double a = aspect.second > 0 ? double(aspect.first) / aspect.second
                                                   : double(picture->width) / picture->height;
                if (h > 0 && a >= double(w) / h)
                    h = static_cast<int>(w / a);
                else
                    w = static_cast<int>(a * h);
            }
            if (w < 1 || h < 1 || picture->width <= 0 || picture->height <= 0)
                break;
            const int64_t pts = picture->best_effort_timestamp == AV_NOPTS_VALUE
                                    ? 0
                                    : av_rescale_q(picture->best_effort_timestamp, stream->time_base, AVRational{1, 1000});
            void* out = nullptr;
            g_siu_factory_VideoFrame.createObject(nullptr, "IVideoFrameBuffer", &out);
            frame = out ? static_cast<VideoFrame*>(static_cast<zq::md::IVideoFrameBuffer*>(out)) : nullptr;
            if (!frame)
                break;
            frame->setOutputType(zq::md::HOT_CPU_FRAME);
            if (!frame->construct(w, h, true, nullptr) || !frame->initFrame()) {
                frame->primary()->release();
                frame = nullptr;
                break;
            }
            int size = 0;
            uint8_t* buffer = frame->buffer(&size);
            SwsContext* scale = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format), w, h,
                                               AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!scale || !buffer || size < w * h * 4) {
                sws_freeContext(scale);
                frame->primary()->release();
                frame = nullptr;
                break;
            }
            UseFrameColour(scale, picture);
            uint8_t* planes[4] = {buffer, nullptr, nullptr, nullptr};
            int strides[4] = {size / h, 0, 0, 0};
            sws_scale(scale, picture->data, picture->linesize, 0, picture->height, planes, strides);
            sws_freeContext(scale);
            frame->setColorFormat(zq::md::VFC_RGB32);
            frame->setPts(pts - start);
            frame->setPitch(size / h);
            frame->rotate(rotation);
        }
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
    if (!m_plugins->closeStream(context))
        avformat_close_input(&context);
    if (hasVideo)
        MediaLog("%s,file:%s, pos: %d, retry: %d, success", "getOneFileInfo", file.c_str(), static_cast<int>(position), retry);
    snapshot.success = 1;
    snapshot.picture = frame ? frame->primary() : nullptr;
    snapshot.durationMs = duration;
    snapshot.retry = retry;
    if (m_callback)
        m_callback(path.c_str(), &snapshot, m_user);
    if (frame)
        frame->primary()->release();
}
