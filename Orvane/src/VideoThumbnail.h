// Still pictures of other positions of the playing medium (seek-bar previews), made on a thread
// of their own with a demuxer and decoder of their own, so the playback never moves.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "PluginManager.h"
#include "orvane/FrameBuffer.h"
#include "orvane/IOrvaneEx.h"
#include "orvane/OrvaneOptions.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;

class VideoThumbnail {
public:
    // Receives each finished picture on the extractor's thread; the extractor releases its own
    // reference afterwards.
    using Callback = std::function<void(zq::md::IVideoFrameBuffer*)>;

    VideoThumbnail() = default;
    ~VideoThumbnail();
    VideoThumbnail(const VideoThumbnail&) = delete;
    VideoThumbnail& operator=(const VideoThumbnail&) = delete;

    bool start(const std::string& path, Callback callback, int32_t serviceContext);
    void getThumbnail(const zq::md::RequestVideoThumbnail& request);
    void stop();
    // Set by the decoder while it carries out a seek: the extractor waits between requests.
    void setPaused(bool paused) { m_paused = paused; }
    void setChapter(int32_t chapter) { m_chapter = chapter; }
    // The folder its own demuxer plug-ins load from when it starts; empty: none.
    void setPluginDirectory(const std::wstring& dir) { m_pluginDir = dir; }
    // The playing decoder's user pointers (a plug-in's source, such as the torrent engine's streams),
    // lent to its own plug-ins; set before it starts.
    void setUserPointers(std::map<std::string, void*> pointers) { m_userPointers = std::move(pointers); }

    static int interrupt(void* self);

    // Idle time after which the codec is closed.
    static constexpr int64_t kIdleCloseMs = 3000;
    // For tests: whether the codec is open now, and how often it was opened.
    bool codecOpen() const { return m_codecOpen.load(); }
    int codecOpens() const { return m_codecOpens.load(); }

private:
    void thumbnailLoop();
    bool openInput();
    bool findVideoStream();
    bool takeRequest(zq::md::RequestVideoThumbnail& out);
    void getThumbnailImpl(const zq::md::RequestVideoThumbnail& request);
    bool deliver(const zq::md::RequestVideoThumbnail& request, AVFrame* picture, int64_t timeMs);
    void closeCodec();

    AVFormatContext* m_format = nullptr;
    // Its own demuxer plug-ins, used on the extractor's thread only. The decoder in their environment
    // only lends the playing decoder's user pointers: no plug-in reaches the playback through it.
    std::unique_ptr<DemuxerPluginManager> m_plugins;
    std::shared_ptr<zq::md::IOrvaneEx> m_lender;
    std::wstring m_pluginDir;
    std::map<std::string, void*> m_userPointers;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scale = nullptr;
    std::unique_ptr<std::thread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Callback m_callback;
    std::string m_path;
    int m_streamIndex = -1;
    int32_t m_serviceContext = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_codecOpen{false};
    std::atomic<int> m_codecOpens{0};
    std::deque<zq::md::RequestVideoThumbnail> m_newestOnly;
    std::deque<zq::md::RequestVideoThumbnail> m_kept;
    std::atomic<int64_t> m_lastRequestMs{0};
    std::atomic<int32_t> m_chapter{-1};
};
