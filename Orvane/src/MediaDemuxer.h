// The decoder object behind IOrvaneEx: state, threads with their task queues, frame lists, options.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PluginManager.h"
#include "AudioTrackSource.h"
#include "DecoderOptions.h"
#include "HardwareDecoder.h"
#include "OrvaneStatus.h"
#include "PacketList.h"
#include "Resampler.h"
#include "Serializer.h"
#include "Statistic.h"
#include "VideoThumbnail.h"
#include "util/PictureBufferPool.h"
#include "framemanager/AudioFrame.h"
#include "framemanager/VideoFrame.h"
#include "orvane/IOrvaneEx.h"
#include "siu/Recycler.h"
#include "videocommon/BitFlag.h"
#include "videocommon/TaskQueue.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class DeinterlaceFilter;
class HlsDemuxer;
namespace soundtouch {
class SoundTouch;
}

// A seek request: 0 from the host, 1 a backward re-seek made by the packet validation.
struct SeekContext {
    int64_t time;
    int32_t mode;
};

#pragma pack(push, 1)
struct VUIDescription {
    int32_t matrix;
    int32_t primaries;
    int32_t transfer;
};
// Payload of MDT_VideoInfo and MDT_BeginPlay.
struct VideoInfo {
    int32_t width;
    int32_t height;
    int32_t bitRate;
    float frameRate;
    int64_t duration;
    int32_t bitsPerChannel;
    int32_t codecId;
    int64_t startTime;
    int32_t pixelFormat;
    int32_t rotation;
    VUIDescription vui;
    int32_t aspectNum;
    int32_t aspectDen;
};
struct ResolutionChangedInfo {
    int32_t width;
    int32_t height;
    int32_t aspectNum;
    int32_t aspectDen;
};
#pragma pack(pop)
static_assert(sizeof(VideoInfo) == 68);
static_assert(sizeof(ResolutionChangedInfo) == 16);

// SEI messages parsed from one packet, keyed by its time.
struct UserUnregisteredSEIInVideo {
    struct Item {
        uint8_t uuid[16];
        std::vector<uint8_t> payload;
    };
    int64_t pts = 0;
    std::vector<Item> items;
};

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
    // The hardware decoder's event function.
    static void hardwareEvent(zq::md::OrvaneEvent event, void* data, int size, void* user);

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
    // Threads: each pass runs the thread's task queue first; a pass without work sleeps until woken.
    void demuxThreadMain();
    void startVideoThread();
    void startAudioThread();
    void stopVideoThread();
    void stopAudioThread();
    void runDecodeLoop(DuvovArevov::TaskQueue& tasks, const std::atomic<bool>& stop, bool (MediaDemuxer::*pass)());

    // Opening (demux thread): returns the value carried by MDT_OpenResult.
    int openSource();
    bool openWithPlugins();
    void announcePluginChapters();
    bool openWithFFmpeg(const char* protocolWhitelist = nullptr);
    // The HLS demuxer (MediaDemuxerHls.cpp).
    static const char* const kNetworkHlsProtocols;
    AVFormatContext* openWithHls();
    static bool interruptHls(void* self);
    static bool hlsOpenAborted(void* self);
    static void hlsEvent(int event, void* data, int size, void* user);
    void closeHls();
    void releaseHls();
    bool hlsEofReached() const;
    void dumpStream();
    void notifyChapters(const std::vector<int32_t>& chapters, int current);
    void notifyBookmarks();
    static int interrupt(void* self);
    int interruptImpl();
    void restartDeadline(int32_t lengthMs);
    void sendMediaProfileIfDue();

    // Reading (demux thread).
    bool demuxOnce();
    bool demuxStream();
    bool eofReached(int error);
    bool endsEarly();
    void onDemuxing();
    bool findVideoStream();
    bool findAudioStream();
    AVCodecContext* openCodecContext(int streamIndex, int threads, const char* kind, bool pooledPictures = false);
    void queuePacket(AVPacket* packet);

    // Queues, buffering and seeking.
    bool canStopBuffering(int limit);
    void handleBuffering(bool video);
    void beginBuffering();
    int audioBufferLength(SafeMap& map);
    void dispatchAudioEofState(int state);
    bool checkPacketValid(AVPacket* packet);
    void seekImpl();
    void onSeekSuccessed();
    void switchAudioTrack(int index, const std::string& path);
    void dropAudioPackets(PacketList& queue, int64_t ms, AVFormatContext* context);
    void reportReadFailure(int error);
    // The end of play when no decode thread runs to report it (nothing decodable was read).
    void endWithoutDecoders();

    // Video decoding (video thread).
    void videoDecodeThread();
    bool decodeVideoOnce();
    bool canDecodingVideo();
    void dropPackets(int& lag);
    void dropGOP();
    void dropNoneRefPacket();
    void dropPacketsWhenVideoDecodingPaused();
    void computeDecodingTimeIfAudioNotExist(AVPacket* packet);
    bool useHWDecode(bool keyPacket, bool hardwareWanted);
    bool initHardwareDecoder();
    bool changeHardwareDecoder();
    void resetVideoCodecToHardware();
    void resetVideoCodecToSoftware();
    bool isHardwareDecoding() const;
    bool useVdieoZeroCopyDecodeMode() const;
    // The software decoder's picture buffers from the host's allocator (zero copy).
    static int AVCodecGetBufferToDecode(AVCodecContext* context, AVFrame* frame, int flags);
    static int AVCodecGetPooledBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    static void AVFreeFrame(void* opaque, uint8_t* data);
    int getBufferToDecode(AVCodecContext* context, AVFrame* frame, int flags);
    void closeVideoDecoder(bool toHardware);
    bool monitorResolution();
    void handleResolutionChanged(VideoSize size, VideoSize codedSize);
    void notifyBeginPlay();
    void statisticVideoDecodingFps();
    float getFramerate();
    VUIDescription getVUIDescription();
    int getRotation();
    // Sends the end of the stream once (endSent) and takes the decoder's pictures into the pool while it has
    // room; true once the decoder is empty, and flushed so that it takes packets again.
    bool drainDecoderIntoPool(bool& endSent);
    void raiseSeekThreads(int64_t msToTarget);
    bool lowerSeekThreads();
    void receiveVideoFrames();
    bool outputPicture(AVFrame* decoded);
    bool forEachShownPicture(AVFrame* decoded, const std::function<bool(AVFrame*)>& show);
    bool pullDeinterlaced(const std::function<bool(AVFrame*)>& show);
    bool finishDeinterlacing(const std::function<bool(AVFrame*)>& show);
    int videoPoolLimit() const;
    bool outputDecodedFrame(AVFrame* frame);
    // The pool type of a picture the software decoder made.
    zq::md::HardwareOutputType softwareFrameOutputType(const AVFrame* avframe);
    void drainVideoDecoder();
    void requeueGOP();
    void setExternalDecoder(const IDecoder* decoder);
    int64_t videoPacketTime(const AVPacket* packet) const;
    int64_t videoFrameTime(const AVFrame* frame) const;
    void flushVideoForSeek();

    // Audio decoding (audio thread).
    static constexpr int kMaxWaitingAudioFrames = 5;
    void audioDecodeThread();
    bool decodeAudioOnce();
    bool openAudioDecoder(AVFormatContext* format, int index);
    bool canDecodingAudio(PacketList& queue);
    void decodeAudioPacket(AVPacket* packet, PacketList& queue);
    void receiveAudioFrames(const AVPacket* packet, PacketList& queue);
    void drainAudioDecoder(PacketList& queue);
    void handleDecodedAudioFrame(AVFrame* frame, const AVPacket* packet, PacketList& queue);
    // Drops the first `count` samples of a decoded frame in place.
    static void skipLeadingSamples(AVFrame* frame, int count);
    void passThroughPacket(AVPacket* packet, AVFormatContext* format, int64_t clockTime);
    void setAudioDecodeFailed(bool failed, int result, int64_t pts);
    void appendAudioFrame(AVFrame* frame, int64_t time, int channelLayout, int sampleRate, bool final,
                          const std::function<void(AudioFrame*)>& onFrame);
    void stretchS16(const int16_t* samples, int count, int channels, bool flush);
    void cutAudioFrames(int64_t time, bool final, const std::function<void(AudioFrame*)>& onFrame);
    void emitHeldAudio(int64_t time);
    void finishHeldAudio();
    int audioFramesWaiting();
    // The audio clock less the sound decoded but not yet taken by the host, which has not been heard.
    int64_t audioClockTaken();
    void syncAudioPackets(int64_t time);
    int64_t adjustTime(int64_t time, AVFormatContext* from, AVFormatContext* to);
    void notifyAudioHeader();
    void judgeOnlyAudioMode();
    int dropAudioPacketsByTick(PacketList& queue, int64_t& tickBase);
    void dropAudioFramesByTick(int64_t tickBase);
    void flushAudioForSeek();
    void enumAudioTracks(AVFormatContext* format);
    void notifyAudioTrackFileFailed(const std::string& path);

    // Idle waits: a thread with nothing to do sleeps until another one changes something it waits for (a
    // packet, a frame taken, a status bit, a task, an option); only wall-clock pacing and read retries time out.
    static constexpr int kUntilWoken = -1;
    // A failed read is retried after a pause that doubles with each failure in a row, up to a ceiling.
    static constexpr int kReadRetryFirstMs = 5;
    // Past the end of the source, the end of play is looked for again this often, whatever woke (or did
    // not wake) the threads: a last check that ran too early must not leave the play without an end.
    static constexpr int kEndRecheckMs = 250;
    static constexpr int kReadRetryMaxMs = 200;
    // The longest sleep of a thread that paces undecodable packets to the clock before it looks again.
    static constexpr int kMaxPacedWaitMs = 100;
    // Undecodable sound ahead of its pace by more than this has broken times: it is due at once.
    static constexpr int64_t kMaxUndecodableLeadMs = 2000;
    // A source of sound alone that has decoded nothing after this long of failing packets has failed.
    static constexpr int64_t kUndecodableGiveUpMs = 3000;
    int readRetryDelayMs() const;
    static thread_local int t_idleWaitMs;
    uint64_t wakeSequence();
    void wakeThreads();
    static void wakeThreadsOf(void* self);
    void waitForWork(uint64_t seen, int ms);

    // Frame output (video thread).
    VideoFrame* getFreeVideoFrame(zq::md::HardwareOutputType type);
    VideoFrame* allocateVideoFrame(zq::md::HardwareOutputType type);
    bool handleDecodedVideoFrame(VideoFrame* frame, AVFrame* avframe, bool hardware);
    void copyI420Frame(VideoFrame* frame, AVFrame* avframe);
    void copyRGB32Frame(VideoFrame* frame, AVFrame* avframe);
    // Converts a software picture once into the frame's pixel buffer; false when it could not be made.
    bool copyPixelBufferFrame(VideoFrame* frame, AVFrame* avframe);
    void resolveHDRMetaData(AVFrame* avframe, VideoFrame* frame);
    void appendVideoFrame(VideoFrame* frame);
    void parseUserUnregisteredSEI(AVPacket* packet, AVRational timeBase);
    static void lpfnParseSEIFromAVPacket(int payloadType, void* data, int size, void* user);
    std::shared_ptr<UserUnregisteredSEIInVideo> getSEIByPts(int64_t pts, bool erase);
    void setSEIIntoFrame(const std::shared_ptr<UserUnregisteredSEIInVideo>& sei, VideoFrame* frame);
    void recycleAllFreeVideoFrames();
    int readyVideoFrameCount();

    // Work queued by setOption and the plug-in manager, run on the demux thread.
    void selectAudioTrack(int streamIndex);
    void selectAudioTrackSource(int index, const std::string& path);
    void openAudioTrackFile(const std::string& path, bool switchTo);
    void requestThumbnail(const zq::md::RequestVideoThumbnail& request);
    bool runPluginTask(const std::wstring& file, std::function<bool()> task);
    void startThumbnails();

    // setOption helpers for values that are read as text.
    bool setAvDictString(const std::string& text);

    // Source and host.
    std::string m_url;
    // Seek-bar pictures on a demuxer and decoder of their own.
    VideoThumbnail m_thumbnail;
    std::atomic<zq::md::OrvaneCallback> m_callback{nullptr};
    std::atomic<void*> m_callbackUser{nullptr};
    std::mutex m_openMutex;
    AVFormatContext* m_formatContext = nullptr;
    HlsDemuxer* m_hls = nullptr;  // the HLS demuxer the source is read through, when it is
    std::mutex m_hlsMutex;         // lets release end an HLS open under way without racing its end
    std::atomic<bool> m_sourceOpened{false};
    // Declared ahead of the video context: it outlives every decoder that draws from it.
    PictureBufferPool m_picturePool;
    AVCodecContext* m_videoCodecContext = nullptr;
    AVCodecContext* m_audioCodecContext = nullptr;
    std::atomic<int32_t> m_audioStreamIndex{-1};
    std::atomic<int32_t> m_videoStreamIndex{-1};
    AVFormatContext* m_audioFormatInUse = nullptr;
    bool m_noVideo = false;  // demux thread
    // Open and read deadline, checked by the interrupt callback from inside ffmpeg.
    std::atomic<int64_t> m_deadlineStart{0};
    std::atomic<int32_t> m_deadlineLength{1000};
    int64_t m_lastReadRateTime = 0;  // demux thread
    int64_t m_lastReadPosition = 0;
    int32_t m_readFailures = 0;      // consecutive read errors that were not the end
    int32_t m_packetsBeforeKeyframe = 0;  // video packets dropped while waiting for a keyframe (demux thread)
    int64_t m_lastDropLogTime = 0;        // steady ms of the last line about dropped late packets (video thread)
    int m_frameCopyFailureTold = -1;      // pixel format whose failed picture copy was last logged (video thread)
    bool m_readFailedLast = false;   // the last read failed without ending: the next one is tried after a pause
    int64_t m_readRetryAt = 0;       // steady ms before which no read is tried again
    bool m_readFailureReported = false;
    std::atomic<bool> m_undecodableReported{false};
    int64_t m_lastReadEndTime = 0;   // greatest packet end read since opening or the last seek

    // Threads and their task queues.
    std::unique_ptr<std::thread> m_demuxThread;
    std::unique_ptr<std::thread> m_videoThread;
    std::unique_ptr<std::thread> m_audioThread;
    std::atomic<bool> m_stopVideoThread{false};
    std::atomic<bool> m_stopAudioThread{false};
    std::atomic<bool> m_videoThreadRunning{false};
    std::atomic<bool> m_audioThreadRunning{false};
    std::unique_ptr<DuvovArevov::TaskQueue> m_demuxTasks;
    std::unique_ptr<DuvovArevov::TaskQueue> m_videoTasks;
    std::unique_ptr<DuvovArevov::TaskQueue> m_audioTasks;

    // Packet queues.
    PacketList m_videoPackets;
    SafeMap m_audioPacketLists;
    std::atomic<SafeMap*> m_audioListsInUse{nullptr};

    // Frame lists: video ones under the pool's global lock, audio ones under their mutex.
    std::list<VideoFrame*> m_readyVideoFrames;
    std::list<VideoFrame*> m_freeVideoFrames;
    std::list<VideoFrame*> m_allVideoFrames;
    std::list<AudioFrame*> m_audioFrames;
    std::mutex m_audioFramesMutex;
    int32_t m_frameOutputType = zq::md::HOT_CPU_FRAME;  // video thread
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;

    // Status.
    StatusWord m_status;
    BitFlag<zq::md::PreferredOperations> m_preferredOperations;
    std::atomic<int32_t> m_decodeFlags{zq::md::DECODE_ALL};
    std::atomic<int32_t> m_colorFormat{zq::md::VFC_YUV420P};
    std::atomic<int32_t> m_serviceContext{zq::md::SERVICE_LOCAL};
    std::atomic<int32_t> m_hardwareOutputType{zq::md::HOT_PIXEL_BUFFER};
    std::atomic<bool> m_onlyAudio{false};

    // Buffering.
    // Media queued before play starts, at open and after a seek; an underrun later waits for maxBufferingTime.
    static constexpr int32_t kStartBufferingMs = 100;
    std::atomic<int32_t> m_bufferingTarget{kStartBufferingMs};

    // Seek and time.
    std::atomic<int32_t> m_pendingSeeks{0};
    std::mutex m_seekFlagMutex;
    std::vector<SeekContext> m_seekRequests;  // demux thread
    std::atomic<int64_t> m_seekStartTime{INT64_MIN};
    std::atomic<int64_t> m_seekTargetTime{INT64_MIN};
    bool m_seekReachedStart = false;  // demux thread: the last seek already went to the stream start
    std::atomic<int64_t> m_audioClock{0};
    std::atomic<int64_t> m_lastVideoTime{0};
    std::atomic<int64_t> m_minVideoTime{-65535};
    std::atomic<int64_t> m_noAudioClockBase{-1};

    // Video thread.
    HardwareDecoder* m_hardwareDecoder = nullptr;
    IDecoder m_decoder{&defaultSendPacket, &defaultReceiveFrame, &defaultFlush};
    std::atomic<int32_t> m_videoPixelFormat{-1};
    bool m_adaptThreadCount = false;
    bool m_videoThreadsAutomatic = false;  // the frame thread count was the decoder's own choice
    std::atomic<int32_t> m_droppedVideoPackets{0};
    std::atomic<bool> m_zeroCopyActive{false};  // read by ffmpeg's decoding threads too
    bool m_zeroCopyPossible = true;
    bool m_sawInterlaced = false;
    std::map<int64_t, std::shared_ptr<UserUnregisteredSEIInVideo>> m_seiByPts;
    std::shared_ptr<UserUnregisteredSEIInVideo> m_parsingSEI;
    std::unique_ptr<DeinterlaceFilter> m_deinterlaceFilter;
    SwsContext* m_scaleContext = nullptr;
    struct VideoThreadState {
        PacketList gop;
        AVFrame* frame = nullptr;
        VideoSize lastCodedSize{0, 0};
        VideoSize lastSize{0, 0};
        bool drainSent = false;
        std::atomic<bool> drained{false};  // read by the end check on the demux thread
        bool monitorCalled = false;
        bool pixelFormatKnown = false;
        bool poolExhausted = false;
        bool gopRequeued = false;
        bool beginPlaySent = false;
        int64_t catchUpTime = 0;
        bool skipPacket = false;
        int64_t sentPacketTime = 0;
        int32_t statusSnapshot = 0;
        int32_t frameCount = 0;
        int64_t lastFpsReport = 0;
        int32_t flagsSnapshot = zq::md::DECODE_ALL;
        int64_t wallStart = 0;
        // Frame threads the decoder had before an accurate seek raised them; 0 when not raised.
        int seekThreadsFrom = 0;
        bool seekThreadsDrainSent = false;
        std::size_t picturesBeforeRaise = 0;
    };
    std::unique_ptr<VideoThreadState> m_video;
    struct AudioThreadState {
        AVFrame* frame = nullptr;
        int64_t origin = 0;             // wall-clock ms at which media time 0 would have played
        bool decodeFailed = false;
        bool everDecoded = false;       // a packet of this source was taken by the sound decoder
        int64_t failingSince = 0;       // wall-clock ms of the first undecodable packet of a failing run
        bool givenUp = false;           // a sound-only source whose packets never decode: no more pacing
        bool headerSent = false;
        bool missingLogged = false;
        bool justOpened = false;
        bool openFailed = false;
        std::atomic<bool> drained{false};  // read by the end check on the demux thread
        bool stretchFlushed = false;
        AVFormatContext* codecFormat = nullptr;  // what m_audioCodecContext was opened for
        int codecIndex = -1;
        int stretchRate = 0;            // last pair given to SoundTouch
        int stretchLayout = 0;
        int64_t sampleCount = 0;
        int64_t lastFrameTime = 0;
        Serializer bytes;               // output PCM not yet cut into frames, in the held format below
        int heldLayout = 0;
        int heldRate = 0;
        int heldFormat = 1;
        int64_t heldTime = 0;
        double heldStart = 0;           // media ms of the first byte in `bytes`
        Resampler resampler;
        std::vector<float> floatIn;
        std::vector<float> floatOut;
        std::vector<int16_t> shortOut;
    };
    std::unique_ptr<AudioThreadState> m_audio;
    int64_t m_audioTickBase = 0;        // audio thread
    std::atomic<int32_t> m_audioCodecId{0};
    std::atomic<int32_t> m_audioFlushPending{0};
    AudioTrackSourceManager m_trackSources;            // demux thread
    std::unique_ptr<DemuxerPluginManager> m_demuxPlugins;  // demux thread
    std::unique_ptr<MediaPluginManager> m_mediaPlugins;
    AudioTrackSource* m_readingTrackSource = nullptr;  // demux thread: the track file being read
    std::atomic<AudioTrackSource*> m_audioSourceInUse{nullptr};
    std::atomic<uint64_t> m_framesConsumed{0};             // frames the host has popped
    std::atomic<uint64_t> m_endCheckedAt{UINT64_MAX};      // frames taken and packets queued at the last end check
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    uint64_t m_wakeSequence = 0;
    int32_t m_audioEofState = 0;

    // Options and companions.
    DecoderOptions m_options;
    std::atomic<float> m_audioSpeed{1.0f};
    std::unique_ptr<soundtouch::SoundTouch> m_soundTouch;  // audio thread
    Statistic m_statistic;

    std::map<std::string, void*> m_userPointers;

    zq::md::MediaProfile m_mediaProfile{};
    std::mutex m_mediaProfileMutex;
    std::atomic<int64_t> m_lastMediaProfileTime{0};
};
