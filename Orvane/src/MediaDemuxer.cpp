// MediaDemuxer life cycle, its threads and task queues, frame lists and the plain setters.
#include "MediaDemuxer.h"

#include <soundtouch/SoundTouch.h>

#include <chrono>
#include <exception>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "VideoFrameOutput.h"
#include "siu/GlobalLock.h"
#include "util/PluginDir.h"
#include "videocommon/MediaLog.h"

MediaDemuxer::MediaDemuxer()
    : m_demuxTasks(std::make_unique<DuvovArevov::TaskQueue>()),
      m_videoTasks(std::make_unique<DuvovArevov::TaskQueue>()),
      m_audioTasks(std::make_unique<DuvovArevov::TaskQueue>()),
      m_status(MDS_BUFFERING | MDS_HARDWARE_DECODE | MDS_WAIT_FIRST_KEYFRAME),
      m_soundTouch(std::make_unique<soundtouch::SoundTouch>())
{
    m_audioListsInUse = &m_audioPacketLists;
    m_status.setWakeFunction(&MediaDemuxer::wakeThreadsOf, this);
    for (DuvovArevov::TaskQueue* tasks : {m_demuxTasks.get(), m_videoTasks.get(), m_audioTasks.get()})
        tasks->setWakeFunction([this] { wakeThreads(); });
    m_hardwareDecoder = CreateHardwareDecoder(zq::md::HDT_DEFAULT);
    m_hardwareDecoder->setEventFunction(&MediaDemuxer::hardwareEvent, this);
    m_options.pluginDirectory = GetPluginLoadDir(L"MediaPlugin");
    m_demuxPlugins = std::make_unique<DemuxerPluginManager>();
    m_mediaPlugins = std::make_unique<MediaPluginManager>(this);
    MediaLog("%s,construct,this:%p", "MediaDemuxer", static_cast<void*>(this));
}

MediaDemuxer::~MediaDemuxer()
{
    m_status.setFlag(MDS_EXIT);
    closeHls();
    wakeThreads();
    m_thumbnail.stop();
    if (m_demuxThread) {
        if (m_demuxThread->joinable())
            m_demuxThread->join();
        m_demuxThread.reset();
    }
    // The demux thread stops its decode threads; this covers a thread it never got to stop.
    stopVideoThread();
    stopAudioThread();
    avcodec_free_context(&m_videoCodecContext);
    avcodec_free_context(&m_audioCodecContext);
    sws_freeContext(m_scaleContext);
    m_scaleContext = nullptr;
    m_deinterlaceFilter.reset();
    // An external track's context belongs to its AudioTrackSource.
    m_audioFormatInUse = nullptr;
    // Media plug-ins hear their unload before the source they watch goes away.
    m_mediaPlugins->unloadAllPlugins();
    if (m_formatContext && !m_demuxPlugins->closeStream(m_formatContext))
        avformat_close_input(&m_formatContext);
    m_demuxPlugins.reset();
    // The context read through the HLS demuxer's functions is closed before it goes.
    releaseHls();
    m_demuxTasks.reset();
    m_videoTasks.reset();
    m_audioTasks.reset();
    if (m_hardwareDecoder)
        m_hardwareDecoder->release();
    m_hardwareDecoder = nullptr;
    std::vector<uint8_t>().swap(m_options.device);
    destroyVideoFrames(true);
    int cleared = 0;
    {
        std::lock_guard<std::mutex> guard(m_audioFramesMutex);
        for (AudioFrame* frame : m_audioFrames) {
            frame->release();
            ++cleared;
        }
        m_audioFrames.clear();
    }
    if (cleared)
        MediaLog("%s,cleared %d audio frames", "~MediaDemuxer", cleared);
    m_audioPacketLists.deleteAll();
    m_videoPackets.clear();
    MediaLog("%s,this:%p", "~MediaDemuxer", static_cast<void*>(this));
}

void MediaDemuxer::release()
{
    MediaLog("%s,this:%p", "release", static_cast<void*>(this));
    delete this;
}

bool MediaDemuxer::open(const char* url, zq::md::OrvaneCallback callback, void* user)
{
    std::lock_guard<std::mutex> guard(m_openMutex);
    if (m_demuxThread)
        return false;
    m_url = url ? url : "";
    m_callbackUser = user;
    m_callback = callback;
    try {
        m_demuxThread = std::make_unique<std::thread>(&MediaDemuxer::demuxThreadMain, this);
    } catch (const std::exception& e) {
        // No thread: the host hears of the failure the usual way, from this thread.
        MediaLog("%s, cannot start demux thread:%s", "open", e.what());
        m_demuxThread.reset();
        m_status.setFlag(MDS_EXIT);
        int32_t result = zq::md::OPEN_FAILED;
        callbackEvents(zq::md::MDT_OpenResult, &result, sizeof(result));
        return true;
    }
    return true;
}

void MediaDemuxer::hardwareEvent(zq::md::OrvaneEvent event, void* data, int size, void* user)
{
    static_cast<MediaDemuxer*>(user)->callbackEvents(event, data, size);
}

uint64_t MediaDemuxer::wakeSequence()
{
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    return m_wakeSequence;
}

void MediaDemuxer::wakeThreads()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        ++m_wakeSequence;
    }
    m_wakeCondition.notify_all();
}

void MediaDemuxer::wakeThreadsOf(void* self)
{
    static_cast<MediaDemuxer*>(self)->wakeThreads();
}

void MediaDemuxer::waitForWork(uint64_t seen, int ms)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    const auto woken = [&] { return m_wakeSequence != seen; };
    if (ms < 0)
        m_wakeCondition.wait(lock, woken);
    else
        m_wakeCondition.wait_for(lock, std::chrono::milliseconds(ms), woken);
}

void MediaDemuxer::runDecodeLoop(DuvovArevov::TaskQueue& tasks, const std::atomic<bool>& stop,
                                 bool (MediaDemuxer::*pass)())
{
    for (;;) {
        // The wake count is read before the stop flags: a stop that lands after this read also
        // moves the count, so the wait below cannot miss it.
        const uint64_t seen = wakeSequence();
        if (m_status.hasFlag(MDS_EXIT) || stop)
            break;
        tasks.procAllTask();
        t_idleWaitMs = kUntilWoken;
        if (!(this->*pass)())
            waitForWork(seen, t_idleWaitMs);
    }
}

void MediaDemuxer::startVideoThread()
{
    if (m_videoThread)
        return;
    m_stopVideoThread = false;
    m_videoThreadRunning = true;
    // Made here, before the thread: the end check on the demux thread reads it.
    if (!m_video)
        m_video = std::make_unique<VideoThreadState>();
    m_videoThread = std::make_unique<std::thread>([this] { videoDecodeThread(); });
}

void MediaDemuxer::startAudioThread()
{
    if (m_audioThread)
        return;
    m_stopAudioThread = false;
    m_audioThreadRunning = true;
    // Made here, before the thread: the end check on this thread reads it.
    if (!m_audio)
        m_audio = std::make_unique<AudioThreadState>();
    m_audioThread = std::make_unique<std::thread>([this] { audioDecodeThread(); });
}

void MediaDemuxer::stopVideoThread()
{
    if (!m_videoThread)
        return;
    m_stopVideoThread = true;
    wakeThreads();
    if (m_videoThread->joinable())
        m_videoThread->join();
    m_videoThread.reset();
    m_videoThreadRunning = false;
}

void MediaDemuxer::stopAudioThread()
{
    if (!m_audioThread)
        return;
    m_stopAudioThread = true;
    wakeThreads();
    if (m_audioThread->joinable())
        m_audioThread->join();
    m_audioThread.reset();
    m_audioThreadRunning = false;
}

zq::md::IFrameBuffer* MediaDemuxer::getFrameBuffer(bool video)
{
    const int flags = m_decodeFlags;
    if (video && (flags & zq::md::DECODE_VIDEO)) {
        VideoFrame* frame = nullptr;
        int32_t status = 0;
        {
            GlobalLockGuard lock(static_cast<Recycler*>(this));
            // Read before taking the frame: a frame only counts as seeked when the flush came first.
            status = m_status.value();
            if (!m_readyVideoFrames.empty()) {
                frame = m_readyVideoFrames.front();
                frame->primary()->addRef();
            }
        }
        if (frame && (status & MDS_QUERY_FIRST_SEEKED_FRAME) && !(status & MDS_SEEK_FLUSH_PENDING))
            clearQuerySeekedFrameFlag(1);
        return frame;
    }
    if (flags & zq::md::DECODE_AUDIO) {
        std::lock_guard<std::mutex> guard(m_audioFramesMutex);
        if (m_audioFrames.empty())
            return nullptr;
        AudioFrame* frame = m_audioFrames.front();
        frame->addRef();
        return frame;
    }
    return nullptr;
}

zq::md::IFrameBuffer* MediaDemuxer::popFrameBuffer(bool video)
{
    if (video) {
        VideoFrame* frame = nullptr;
        int32_t status = 0;
        {
            GlobalLockGuard lock(static_cast<Recycler*>(this));
            status = m_status.value();
            if (m_readyVideoFrames.empty())
                return nullptr;
            frame = m_readyVideoFrames.front();
            m_readyVideoFrames.pop_front();
            frame->primary()->release();
        }
        if ((status & MDS_QUERY_FIRST_SEEKED_FRAME) && !(status & MDS_SEEK_FLUSH_PENDING))
            clearQuerySeekedFrameFlag(1);
        ++m_framesConsumed;
        wakeThreads();
        // The list's reference is gone: the pointer is only a token for the caller now.
        return frame;
    }
    AudioFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_audioFramesMutex);
        if (m_audioFrames.empty())
            return nullptr;
        frame = m_audioFrames.front();
        m_audioFrames.pop_front();
        frame->release();
    }
    ++m_framesConsumed;
    wakeThreads();
    return frame;
}

zq::md::IFrameBuffer* MediaDemuxer::getNextBuffer(zq::md::IFrameBuffer* frame)
{
    if (!frame)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_audioFramesMutex);
    for (auto it = m_audioFrames.begin(); it != m_audioFrames.end(); ++it) {
        if (static_cast<zq::md::IFrameBuffer*>(*it) != frame)
            continue;
        ++it;
        return it == m_audioFrames.end() ? nullptr : *it;
    }
    return nullptr;
}

void MediaDemuxer::clearQuerySeekedFrameFlag(int reason)
{
    {
        // The host and the video thread may both get here: one of them reports the seek.
        std::lock_guard<std::mutex> guard(m_seekFlagMutex);
        if (!m_status.hasFlag(MDS_QUERY_FIRST_SEEKED_FRAME))
            return;
        m_status.unsetFlag(MDS_QUERY_FIRST_SEEKED_FRAME);
        // The seek's short refill target ends with it, unless a refill is still running (its end raises it).
        if (!m_status.hasFlag(MDS_BUFFERING))
            m_bufferingTarget = m_options.maxBufferingTime.load();
    }
    MediaLog("%s, unset MDS_QUERY_FIRST_SEEKED_FRAME, curVideoTime:%lld", "clearQuerySeekedFrameFlag",
             static_cast<long long>(m_lastVideoTime.load()));
    wakeThreads();
    int32_t value = reason;
    callbackEvents(zq::md::MDT_SeekCompleted, &value, sizeof(value));
}

void MediaDemuxer::recycleObject(IRecyclableObject* object)
{
    IObject* base = nullptr;
    object->queryInterface("IObject", reinterpret_cast<void**>(&base));
    if (!base)
        return;
    base->release();
    {
        GlobalLockGuard lock(static_cast<Recycler*>(this));
        m_freeVideoFrames.push_back(VideoFrame::fromObject(base));
    }
    wakeThreads();
}

void MediaDemuxer::destroyVideoFrames(bool detach)
{
    GlobalLockGuard lock(static_cast<Recycler*>(this));
    for (VideoFrame* frame : m_allVideoFrames)
        frame->internalRelease(detach);
    m_allVideoFrames.clear();
    for (VideoFrame* frame : m_readyVideoFrames)
        frame->primary()->release();
    m_readyVideoFrames.clear();
    m_freeVideoFrames.clear();
}

void MediaDemuxer::cleanCachedFrames()
{
    destroyVideoFrames(true);
}

void MediaDemuxer::setHardwareDecode(bool on)
{
    m_status.setFlag(MDS_HARDWARE_DECODE, on);
    wakeThreads();
    MediaLog("%s, hardware decode:%d", "setHardwareDecode", on ? 1 : 0);
}


void MediaDemuxer::setHardwareOutputType(zq::md::HardwareOutputType type)
{
    if (type == zq::md::HOT_NATIVE_TEXTURE && m_serviceContext == zq::md::SERVICE_LOCAL_SERVER) {
        MediaLog("%s, VideoOutput_NativeTexture could not set in local server mode", "setHardwareOutputType");
        return;
    }
    MediaLog("%s, output type:%d", "setHardwareOutputType", static_cast<int>(type));
    m_videoTasks->queueTask([this, type] { m_hardwareOutputType = type; });
}

void MediaDemuxer::setDecodeEnable(zq::md::DecodingFlags flags)
{
    const int32_t old = m_decodeFlags;
    if (flags == zq::md::DECODE_ALL && old == zq::md::DECODE_AUDIO)
        m_minVideoTime = m_audioClock.load();
    if ((flags ^ old) & zq::md::DECODE_VIDEO)
        m_noAudioClockBase = -1;
    m_decodeFlags = flags;
    wakeThreads();
    MediaLog("%s, decode flag:%d", "setDecodeEnable", static_cast<int>(flags));
}

void MediaDemuxer::setVideoFrameColorFormat(zq::md::VideoFrameColorFormat format)
{
    m_colorFormat = format;
    MediaLog("%s, color format:%d", "setVideoFrameColorFormat", static_cast<int>(format));
}

void MediaDemuxer::seek(int64_t ms)
{
    if (!m_sourceOpened)
        return;
    ++m_pendingSeeks;
    m_demuxTasks->queueTask([this, ms] { m_seekRequests.push_back(SeekContext{ms, 0}); });
    MediaLog("%s, pts:%lldms", "seek", static_cast<long long>(ms));
}

void MediaDemuxer::setMaxBufferingTime(int ms)
{
    m_options.maxBufferingTime = ms;
    wakeThreads();
    MediaLog("%s, buffering time:%dms", "setMaxBufferingTime", ms);
}

void MediaDemuxer::setAudioSpeed(float speed)
{
    MediaLog("%s, speed %.2f", "setAudioSpeed", speed);
    // A speed that is not positive has no tempo: keep the current one.
    if (!(speed > 0.0f))
        return;
    m_audioTasks->queueTask([this, speed] {
        m_audioSpeed = speed;
        m_audioTickBase = 0;
        m_soundTouch->setRate(speed);
        m_soundTouch->setPitch(1.0 / speed);
    });
}

void MediaDemuxer::setServiceContext(zq::md::ServiceContext context)
{
    m_serviceContext = context;
}

void MediaDemuxer::setPreferedOperation(zq::md::PreferredOperations op, bool on)
{
    m_preferredOperations.setFlag(op, on);
}

bool MediaDemuxer::isPreferredOperation(zq::md::PreferredOperations op)
{
    return m_preferredOperations.hasFlag(op);
}
