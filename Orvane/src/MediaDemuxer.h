// The decoder object behind IOrvaneEx: state, threads with their task queues, frame lists, options.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "DecoderOptions.h"
#include "OrvaneStatus.h"
#include "Statistic.h"
#include "framemanager/AudioFrame.h"
#include "framemanager/VideoFrame.h"
#include "orvane/IOrvaneEx.h"
#include "siu/Recycler.h"
#include "videocommon/BitFlag.h"
#include "videocommon/TaskQueue.h"

struct AVFormatContext;
struct AVCodecContext;
namespace soundtouch {
class SoundTouch;
}

class MediaDemuxer : public zq::md::IOrvaneEx, public Recycler, public zq::md::IMediaPluginManager {
public:
    MediaDemuxer();

    // IOrvaneEx, in slot order.
    bool open(const char* url, zq::md::OrvaneCallback callback, void* user) override;
    zq::md::IFrameBuffer* getFrameBuffer(bool video) override;
    zq::md::IFrameBuffer* popFrameBuffer(bool video) override;
    void release() override;
    void setHardwareDecode(bool on) override;
    zq::md::INameValuePairList* getMetaData() override;
    void setHardwareOutputType(zq::md::HardwareOutputType type) override;
    void setDecodeEnable(zq::md::DecodingFlags flags) override;
    void setVideoFrameColorFormat(zq::md::VideoFrameColorFormat format) override;
    zq::md::IFrameBuffer* getNextBuffer(zq::md::IFrameBuffer* frame) override;
    void seek(int64_t ms) override;
    void setMaxBufferingTime(int ms) override;
    void setAudioSpeed(float speed) override;
    void setServiceContext(zq::md::ServiceContext context) override;
    void setVolumn(int volume) override {}
    void cleanCachedFrames() override;
    void removeCallback() override {}
    void setPreferedOperation(zq::md::PreferredOperations op, bool on) override;
    bool isPreferredOperation(zq::md::PreferredOperations op) override;
    bool setOption(zq::md::OrvaneOptions option, void* data, int size) override;
    int getType() override { return zq::md::ORVANE_TYPE_FFMPEG; }
    zq::md::IMediaPluginManager* getPluginManager() override { return this; }
    void dispatchEvent(const char* name, void* data, int size) override;
    void setUserPointer(const char* key, void* value) override;
    void* getUserPointer(const char* key) override;

    // Continues the primary table: destructor, plug-in manager, pool.
    virtual ~MediaDemuxer();
    bool loadPlugin(const wchar_t* path) override;
    bool unLoadPlugin(const wchar_t* path) override;
    void recycleObject(IRecyclableObject* object) override;

    // The one path by which an event reaches the host and the plug-ins, on the raising thread.
    void callbackEvents(int event, void* data, int size);
    // Clears MDS_QUERY_FIRST_SEEKED_FRAME and reports the seek as completed with `reason`.
    void clearQuerySeekedFrameFlag(int reason);
    // Gives up every pooled video frame and releases the frames not yet taken by the host.
    void destroyVideoFrames(bool detach);

    const DecoderOptions& options() const { return m_options; }
    int32_t status() const { return m_status.value(); }
    int decodeFlags() const { return m_decodeFlags.load(); }
    int colorFormat() const { return m_colorFormat.load(); }
    int serviceContext() const { return m_serviceContext.load(); }
    int hardwareOutputType() const { return m_hardwareOutputType.load(); }
    float audioSpeed() const { return m_audioSpeed.load(); }

    DuvovArevov::TaskQueue& demuxTasks() { return *m_demuxTasks; }
    DuvovArevov::TaskQueue& videoTasks() { return *m_videoTasks; }
    DuvovArevov::TaskQueue& audioTasks() { return *m_audioTasks; }

protected:
    // Threads: each pass runs the thread's task queue first; a pass without work sleeps 1 ms.
    void demuxThreadMain();
    void startVideoThread();
    void startAudioThread();
    void stopVideoThread();
    void stopAudioThread();
    void runDecodeLoop(DuvovArevov::TaskQueue& tasks, const std::atomic<bool>& stop, bool (MediaDemuxer::*pass)());
    // Opens m_url; returns the value carried by MDT_OpenResult.
    int openSource();
    bool demuxOnce();
    bool decodeVideoOnce();
    bool decodeAudioOnce();

    // Work queued by setOption and the plug-in manager, run on the demux thread.
    void selectAudioTrack(int streamIndex);
    void selectAudioTrackSource(int index, const std::string& path);
    void openAudioTrackFile(const std::string& path, bool switchTo);
    void requestThumbnail(const zq::md::RequestVideoThumbnail& request);
    void loadMediaPlugin(const std::wstring& path);
    void unloadMediaPlugin(const std::wstring& path);

    // setOption helpers for values that are read as text.
    bool setAvDictString(const std::string& text);

    // Source and host.
    std::string m_url;
    std::atomic<zq::md::OrvaneCallback> m_callback{nullptr};
    std::atomic<void*> m_callbackUser{nullptr};
    std::mutex m_openMutex;
    AVFormatContext* m_formatContext = nullptr;
    AVCodecContext* m_videoCodecContext = nullptr;
    AVCodecContext* m_audioCodecContext = nullptr;
    int32_t m_audioStreamIndex = -1;
    int32_t m_videoStreamIndex = -1;
    AVFormatContext* m_audioFormatContext = nullptr;

    // Threads and their task queues.
    std::unique_ptr<std::thread> m_demuxThread;
    std::unique_ptr<std::thread> m_videoThread;
    std::unique_ptr<std::thread> m_audioThread;
    std::atomic<bool> m_stopVideoThread{false};
    std::atomic<bool> m_stopAudioThread{false};
    std::unique_ptr<DuvovArevov::TaskQueue> m_demuxTasks;
    std::unique_ptr<DuvovArevov::TaskQueue> m_videoTasks;
    std::unique_ptr<DuvovArevov::TaskQueue> m_audioTasks;

    // Frame lists: video ones under the pool's global lock, audio ones under their mutex.
    std::list<VideoFrame*> m_readyVideoFrames;
    std::list<VideoFrame*> m_freeVideoFrames;
    std::list<VideoFrame*> m_allVideoFrames;
    std::list<AudioFrame*> m_audioFrames;
    std::mutex m_audioFramesMutex;

    // Status.
    BitFlag<OrvaneStatus> m_status;
    BitFlag<zq::md::PreferredOperations> m_preferredOperations;
    std::atomic<int32_t> m_decodeFlags{zq::md::DECODE_ALL};
    std::atomic<int32_t> m_colorFormat{zq::md::VFC_YUV420P};
    std::atomic<int32_t> m_serviceContext{zq::md::SERVICE_LOCAL};
    std::atomic<int32_t> m_hardwareOutputType{zq::md::HOT_PIXEL_BUFFER};

    // Seek and time.
    std::atomic<int32_t> m_pendingSeeks{0};
    std::mutex m_seekMutex;
    std::list<int64_t> m_seekRequests;
    std::atomic<int64_t> m_audioClock{0};
    std::atomic<int64_t> m_lastVideoPacketTime{0};
    std::atomic<int64_t> m_dropVideoBeforeTime{-1};
    std::atomic<int64_t> m_clockBaseWithoutAudio{-1};
    bool m_interlacedSeen = false;  // video thread

    // Options and companions.
    DecoderOptions m_options;
    std::atomic<float> m_audioSpeed{1.0f};
    std::unique_ptr<soundtouch::SoundTouch> m_timeStretcher;  // audio thread
    Statistic m_statistic;

    std::map<std::string, void*> m_userPointers;

    zq::md::MediaProfile m_mediaProfile{};
    int64_t m_lastMediaProfileTime = 0;
};
