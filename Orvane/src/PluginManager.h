// The decoder's plug-ins: shared libraries of its plug-in folder, loaded by their exports. Demuxer
// plug-ins open sources and supply packets, seeks and chapters; media plug-ins watch playback.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvane/MediaPlugin.h"

namespace PluginBase {

// A library file fit to be loaded: a regular ELF file that neither it nor its folder lets other users
// change, owned by us or by root. The reason goes to the log otherwise.
bool pluginFileAcceptable(const std::string& path);

template <typename Entry>
struct PluginElement {
    Entry entry{};
    void* handle = nullptr;
    std::wstring path;
};

struct NoneLock {
    void lock() {}
    void unlock() {}
};

// The map from a plug-in's path to what was loaded from it; `Lock` guards it.
template <typename Entry, typename Lock>
class BasePluginManager {
public:
    using Element = PluginElement<Entry>;
    using Step = std::function<bool(Element&)>;

    BasePluginManager() = default;
    BasePluginManager(const BasePluginManager&) = delete;
    BasePluginManager& operator=(const BasePluginManager&) = delete;
    ~BasePluginManager() { closeAll({}); }

    // False when the path is loaded already, the file is refused or `step` declines it.
    bool loadPlugin(const std::wstring& path, const Step& step);
    // Every file of the folder, in the order the system lists them; an empty or unreadable folder loads nothing.
    int loadDir(const std::wstring& dir, const Step& step);
    void forEach(const std::function<void(Element&)>& visit)
    {
        std::lock_guard<Lock> guard(m_lock);
        for (auto& [path, element] : m_plugins)
            visit(*element);
    }
    // `before` runs first (the plug-in's own unload); false when the path is not loaded.
    bool unloadPlugin(const std::wstring& path, const std::function<void(Element&)>& before);
    void unloadAllPlugins(const std::function<void(Element&)>& before) { closeAll(before); }
    bool contains(const std::wstring& path)
    {
        std::lock_guard<Lock> guard(m_lock);
        return m_plugins.count(path) != 0;
    }
    size_t size()
    {
        std::lock_guard<Lock> guard(m_lock);
        return m_plugins.size();
    }
    Lock& lock() { return m_lock; }

private:
    void closeAll(const std::function<void(Element&)>& before);

    Lock m_lock;
    std::map<std::wstring, std::unique_ptr<Element>> m_plugins;
};

}  // namespace PluginBase

struct MediaPluginEntry {
    MediaPlugin::MediaPluginFunction* descriptor = nullptr;
    OnLoadMediaPluginFn onLoad = nullptr;
    OnUnloadMediaPluginFn onUnload = nullptr;
    MediaPlugin::MediaPluginFunction copy{};
    std::shared_ptr<zq::md::MediaPluginHost> host;
};

struct DemuxerPluginEntry {
    OpenCustomStreamFn open = nullptr;
    CloseCustomStreamFn close = nullptr;
    SeekCustomStreamFn seek = nullptr;
    ReadCustomStreamFn read = nullptr;
    OnReadCustomStreamFn onRead = nullptr;
    GetChapterInfosFn getChapters = nullptr;
    SelectChapterFn selectChapter = nullptr;
    FreeChapterInfosFn freeChapters = nullptr;
    SeekCompletedFn seekCompleted = nullptr;
    IsBufferEOFFn isBufferEOF = nullptr;
    OnMediaEventFn onMediaEvent = nullptr;
};

// Media plug-ins: changed by the demux thread, fanned out to from every thread; a plug-in may raise
// an event from inside one of its functions, hence the recursive lock.
class MediaPluginManager {
public:
    explicit MediaPluginManager(zq::md::IOrvaneEx* decoder) : m_decoder(decoder) {}
    ~MediaPluginManager() { unloadAllPlugins(); }

    void setFormatContext(AVFormatContext* context) { m_source = context; }
    int loadAll(const std::wstring& dir);
    bool loadPlugin(const std::wstring& path);
    bool unLoadPlugin(const std::wstring& path);
    void unloadAllPlugins();
    bool empty() { return m_plugins.size() == 0; }

    void onReadPacket(AVPacket* packet);
    void onSeek(int64_t microseconds);
    void onDecodedFrameBuffer(zq::md::IFrameBuffer* frame);
    void onMediaEvent(zq::md::OrvaneEvent event, void* data, int size);

private:
    bool accept(PluginBase::PluginElement<MediaPluginEntry>& element);

    zq::md::IOrvaneEx* m_decoder;
    std::atomic<AVFormatContext*> m_source{nullptr};
    std::atomic<bool> m_any{false};
    PluginBase::BasePluginManager<MediaPluginEntry, std::recursive_mutex> m_plugins;
};

// Demuxer plug-ins: used by one thread only (the demux thread, or the helper's worker).
class DemuxerPluginManager {
public:
    DemuxerPluginManager();
    ~DemuxerPluginManager();
    DemuxerPluginManager(const DemuxerPluginManager&) = delete;
    DemuxerPluginManager& operator=(const DemuxerPluginManager&) = delete;

    int initialize(const std::wstring& dir);
    void uninitialize() {}

    AVFormatContext* openStream(const char* url);
    // False when `context` is not the plug-in's open stream (the caller closes it with ffmpeg).
    bool closeStream(AVFormatContext*& context);
    bool hasStream() const { return m_open != nullptr; }
    int64_t seekStream(int64_t ms);
    int readStream(AVPacket* packet);
    void onRead(AVPacket* packet);
    void seekCompleted(int result);
    void onMediaEvent(zq::md::OrvaneEvent event, void* data, int size);
    bool isBufferEOF();
    const MediaPlugin::ChapterRecord* getChapters(int& count, int& index) const
    {
        count = m_chapterCount;
        index = m_chapterIndex;
        return m_chapters;
    }
    void setChapterIdx(int index) { m_chapterIndex = index; }
    void setBizType(MediaPlugin::BusinessType type) { m_env->businessType = type; }
    void setDecoder(zq::md::IOrvaneEx* decoder) { m_env->decoder = decoder; }
    void setInterrupt(std::function<int()> check) { m_interrupt = std::move(check); }
    void setReadCanceler(std::function<int()> check) { m_readCancel = std::move(check); }
    size_t pluginCount() { return m_plugins.size(); }

private:
    static int interrupt(void* manager);
    static int readCanceler(void* manager);
    void freeChapters();

    PluginBase::BasePluginManager<DemuxerPluginEntry, PluginBase::NoneLock> m_plugins;
    DemuxerPluginEntry* m_open = nullptr;
    AVFormatContext* m_context = nullptr;
    MediaPlugin::StreamSourcePluginEnv* m_env = nullptr;
    MediaPlugin::ChapterRecord* m_chapters = nullptr;
    int32_t m_chapterCount = 0;
    int32_t m_chapterIndex = -1;
    std::function<int()> m_interrupt;
    std::function<int()> m_readCancel;
};
