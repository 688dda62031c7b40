// The media-information helper behind CreateFileHelper: a queue of files, one worker thread, its own
// demuxer plug-ins, and for each file its duration and a small RGBA picture.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "PluginManager.h"
#include "orvane/MediaFileHelper.h"

class MediaInfoHelper final : public zq::md::IMediaFileHelper {
public:
    MediaInfoHelper() = default;

    void initialize(zq::md::MediaFileCallback callback, void* user, const wchar_t* pluginSubDir) override;
    void setImageSize(int outW, int outH, int64_t timeMs, float ratio, bool adapt) override;
    void addFiles(const wchar_t** paths, int count) override;
    void addOneFile(const wchar_t* path, int64_t timeMs, int retry) override;
    void release() override;

private:
    ~MediaInfoHelper();
    struct FileOptions {
        int64_t timeMs;
        int32_t retry;
    };
    void mainThread();
    void getOneFileInfo(const std::wstring& path, int64_t timeMs, float ratio, int outW, int outH, bool adapt, int retry);
    static int interrupt(void* self);

    zq::md::MediaFileCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::unique_ptr<std::thread> m_worker;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<DemuxerPluginManager> m_plugins;
    std::wstring m_pluginDir;

    std::atomic<int> m_outW{160}, m_outH{90};
    std::atomic<int64_t> m_defaultTimeMs{0};
    std::atomic<float> m_ratio{0.5f};
    std::atomic<bool> m_adapt{true};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::wstring> m_queue;
    std::map<std::wstring, FileOptions> m_fileOptions;
    std::wstring m_currentFile;

    std::atomic<int64_t> m_openStartMs{0};
    std::atomic<int64_t> m_timeoutMs{1000};
};
