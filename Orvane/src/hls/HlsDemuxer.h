// Plays an HLS stream from a local cache: the playlist (a master playlist leads to one variant), keys and
// segments are fetched over HTTP into private files while ffmpeg reads the finished parts segment by segment.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "hls/HlsCache.h"
#include "hls/HlsDecryptor.h"
#include "hls/HlsHttpClient.h"
#include "hls/HlsPlaylist.h"
#include "hls/HlsSegmentReader.h"
#include "videocommon/TaskQueue.h"

enum HlsFileType { HLS_FILE_PLAYLIST = 0, HLS_FILE_KEY = 1, HLS_FILE_SEGMENT = 2, HLS_FILE_INIT = 3 };

struct HlsDemuxerCallback {
    void* user = nullptr;
    // True when a newer seek waits, so blocking reads should give up.
    bool (*shouldInterrupt)(void* user) = nullptr;
    // True when opening should end (its deadline passed, or the decoder is going away).
    bool (*openAborted)(void* user) = nullptr;
};

// What a server can make the demuxer hold or repeat.
struct HlsLimits {
    int64_t maxPlaylistBytes = 4 << 20;
    int64_t maxSegmentBytes = 64 << 20;
    int64_t maxInitBytes = 4 << 20;
    int64_t maxCacheBytes = int64_t(512) << 20;
    int maxAttempts = 4;     // per segment, key, init section or playlist
    int retryBaseMs = 250;   // doubled after each failed attempt
};

class HlsDemuxer {
public:
    using EventCallback = void (*)(int event, void* data, int size, void* user);

    HlsDemuxer(EventCallback eventCallback, void* user, HlsLimits limits = HlsLimits());
    ~HlsDemuxer();
    HlsDemuxer(const HlsDemuxer&) = delete;
    HlsDemuxer& operator=(const HlsDemuxer&) = delete;

    // Fetches the playlist (and a variant), waits for the first segment and opens the stream; null on failure.
    // `cacheRoot` is a private folder ending in "/" (HlsCacheDir::userRoot()).
    AVFormatContext* open(const char* url, const std::string& cacheRoot, const HlsDemuxerCallback* cb);
    int readPakcet(AVPacket* packet);
    int seekPacket(int streamIndex, int64_t timestamp, int flags);
    // Ends every wait and the downloads soon after; the context stays readable until release.
    void close();
    void release() { delete this; }

    bool eofReached() const { return m_eof.load(); }
    bool downloadCompleted() const { return m_downloadComplete.load(); }
    int64_t getSizeDownloaded() const { return m_sizeDownloaded.load(); }
    bool live() const { return m_live.load(); }
    std::string cacheDir() const { return m_cache.path(); }

private:
    struct Resource {  // a key or an init section, held in memory only
        int state = 0;  // 0 not fetched, 1 fetching, 2 ready, 4 given up
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        int attempts = 0;
        int64_t retryAt = 0;
        uint64_t transfer = 0;
    };
    struct TsFileContext {
        HlsSegmentInfo info;
        int index = 0;
        int64_t startMs = 0;
        int32_t durationMs = 0;
        std::string localName;
        bool chain = false;  // a discontinuity lies at or before it
        std::atomic<int> state{0};  // 0 not downloaded, 1 downloading, 2 complete, 3 paused, 4 given up
        uint64_t transfer = 0;
        uint64_t generation = 0;  // counts the transfers started, working thread
        std::atomic<int64_t> downloaded{0};  // final bytes of the local file
        std::atomic<int64_t> received{0};    // body bytes received
        std::atomic<int64_t> totalSize{-1};  // body size the server announced
        int attempts = 0;
        int64_t retryAt = 0;
        // Download side, on the client's thread while a transfer runs.
        int writeFd = -1;
        bool started = false;
        bool writeFailed = false;
        bool decryptFailed = false;
        int64_t skip = 0;      // bytes of a whole-file answer to a range request that lie before the range
        int64_t keep = -1;     // bytes of the range still wanted from such an answer
        std::unique_ptr<HlsDecryptor> decryptor;
        std::shared_ptr<const std::vector<uint8_t>> init;
        // Reading side, demux thread.
        HlsSegmentReader reader;
    };

    // Working thread.
    void workingThread();
    // True when this round found every segment downloaded.
    bool downTsSchedule();
    bool ensureResources(TsFileContext* segment);
    bool ensureResource(const std::string& id, HlsFileType type, const std::string& url, int64_t offset,
                        int64_t length);
    void downloadTsFile(TsFileContext* segment);
    void pauseCurrentDownloadingFile();
    void onSegmentProgress(TsFileContext* segment, uint64_t generation, const HlsHttpProgress& progress);
    void onDownloadContextComplete(TsFileContext* segment);
    void onDownloadContextFailed(TsFileContext* segment, const std::string& why);
    void updateCachingGraph();
    void reportReadRate();
    void reloadLivePlaylist();
    void mergeLivePlaylist(const HlsPlaylist& playlist);
    void evictBehind();
    void evictBehindLocked();  // under m_mutex
    void dropSegmentFile(TsFileContext* segment);
    int64_t nowMs() const;

    // Opening.
    // Fetches a playlist; `finalUrl` is where it came from after redirects, the base of its references.
    bool fetchText(const std::string& url, std::string& body, std::string& finalUrl);
    void addSegments(const std::vector<HlsSegmentInfo>& infos);
    bool writeLocalPlaylist();
    bool stopWaiting() const;
    static int interrupt(void* demuxer);

    // Reading (demux thread).
    bool waitTsFile(TsFileContext* segment);
    TsFileContext* segmentAt(int index);
    bool mapPacket(TsFileContext* segment, AVPacket* packet);
    static int readPacketThunk(AVFormatContext* context, AVPacket* packet);
    static int seekPacketThunk(AVFormatContext* context, int streamIndex, int64_t timestamp, int flags);

    EventCallback m_eventCallback;
    void* m_eventUser;
    HlsLimits m_limits;
    HlsDemuxerCallback m_callback;
    std::string m_url;       // the playlist played (the variant's, after a master playlist)
    std::string m_shownUrl;  // safe to log

    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_eof{false};
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_live{false};
    std::atomic<bool> m_downloadComplete{false};
    std::atomic<int64_t> m_sizeDownloaded{0};
    std::atomic<int64_t> m_reportedSize{0};

    HlsCacheDir m_cache;
    std::unique_ptr<HlsHttpClient> m_client;
    std::unique_ptr<DuvovArevov::TaskQueue> m_tasks;
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::mutex m_openMutex;

    // Segments and resources, under m_mutex; the working thread changes the set, the demux thread reads it.
    mutable std::mutex m_mutex;
    std::map<int, std::unique_ptr<TsFileContext>> m_segments;  // by index
    std::map<std::string, Resource> m_resources;
    TsFileContext* m_current = nullptr;      // set by the demux thread
    TsFileContext* m_downloading = nullptr;  // working thread
    int64_t m_totalDurationMs = 0;
    int64_t m_cacheBytes = 0;
    int64_t m_lastSequence = -1;
    int32_t m_targetDurationMs = 0;
    std::atomic<bool> m_endList{false};

    // Live reloads (working thread).
    int64_t m_nextReload = 0;
    int64_t m_lastGrowth = 0;  // when the live playlist last gained a segment
    bool m_reloading = false;
    uint64_t m_reloadTransfer = 0;
    int m_reloadFailures = 0;
    std::string m_reloadBody;
    int64_t m_lastReport = 0;

    // Reading state (demux thread).
    AVFormatContext* m_context = nullptr;
    AVInputFormat m_format{};
    bool m_ended = false;  // the last segment was read to its end
    bool m_currentDone = false;  // the current segment was read to its end (or skipped)
    bool m_originKnown = false;
    int64_t m_originUs = 0;
    bool m_chainOffsetValid = false;
    int64_t m_chainOffsetUs = 0;
    int m_segmentFirstPacket = -1;  // index of the segment whose first packet was seen
};
