// Event delivery, named messages from plug-ins, user pointers and the plug-in manager face.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "MediaDemuxer.h"
#include "videocommon/MediaLog.h"
#include "videocommon/TextConvert.h"

void MediaDemuxer::callbackEvents(int event, void* data, int size)
{
    zq::md::OrvaneCallback callback = m_callback;
    if (callback)
        callback(static_cast<zq::md::OrvaneEvent>(event), data, size, m_callbackUser.load());
    // Loaded media plug-ins and the open demuxer plug-in hear the event next.
    m_mediaPlugins->onMediaEvent(static_cast<zq::md::OrvaneEvent>(event), data, size);
    if (m_demuxPlugins)
        m_demuxPlugins->onMediaEvent(static_cast<zq::md::OrvaneEvent>(event), data, size);
}

void MediaDemuxer::dispatchEvent(const char* name, void* data, int size)
{
    if (!name || size < 0 || (size > 0 && !data))
        return;
    int event = 0;
    char tail = 0;
    if (std::sscanf(name, "OrvaneEvent:%d%c", &event, &tail) == 1) {
        callbackEvents(event, data, size);
        return;
    }
    const size_t total = zq::md::kPluginMessageNameBytes + sizeof(int32_t) + static_cast<size_t>(size) + 1;
    auto* block = static_cast<uint8_t*>(std::calloc(1, total));
    if (!block)
        return;
    std::strncpy(reinterpret_cast<char*>(block), name, zq::md::kPluginMessageNameBytes - 1);
    const int32_t length = size;
    std::memcpy(block + zq::md::kPluginMessageNameBytes, &length, sizeof(length));
    if (size > 0)
        std::memcpy(block + zq::md::kPluginMessageNameBytes + sizeof(int32_t), data, static_cast<size_t>(size));
    callbackEvents(zq::md::MDT_PluginMessage, block, static_cast<int>(total));
    std::free(block);
}

void MediaDemuxer::setUserPointer(const char* key, void* value)
{
    if (!key || !*key)
        return;
    MediaLog("%s,name:%s,data:%p", "setUserPointer", key, value);
    m_userPointers[key] = value;
}

void* MediaDemuxer::getUserPointer(const char* key)
{
    if (!key)
        return nullptr;
    auto it = m_userPointers.find(key);
    return it == m_userPointers.end() ? nullptr : it->second;
}

bool MediaDemuxer::loadPlugin(const wchar_t* path)
{
    if (!path)
        return false;
    std::wstring file(path);
    MediaLog("%s, path:%s", "loadPlugin", DuvovArevov::WsToUtf8(file).c_str());
    return runPluginTask(file, [this, file] { return m_mediaPlugins->loadPlugin(file); });
}

bool MediaDemuxer::unLoadPlugin(const wchar_t* path)
{
    if (!path)
        return false;
    std::wstring file(path);
    MediaLog("%s, path:%s", "unLoadPlugin", DuvovArevov::WsToUtf8(file).c_str());
    return runPluginTask(file, [this, file] { return m_mediaPlugins->unLoadPlugin(file); });
}

bool MediaDemuxer::runPluginTask(const std::wstring& file, std::function<bool()> task)
{
    // Loading and unloading belong to the demux thread. Before it runs the change waits in its queue
    // and the answer is whether the file could be loaded at all; while it runs the caller waits for it.
    std::unique_lock<std::mutex> guard(m_openMutex);
    if (m_demuxThread && m_demuxThread->get_id() == std::this_thread::get_id())
        return task();
    if (!m_demuxThread || m_status.hasFlag(MDS_EXIT)) {
        guard.unlock();
        const bool acceptable = PluginBase::pluginFileAcceptable(DuvovArevov::WsToUtf8(file));
        m_demuxTasks->queueTask([task] { task(); });
        return acceptable;
    }
    guard.unlock();
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = done->get_future();
    m_demuxTasks->queueTask([task, done] { done->set_value(task()); });
    if (answer.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        MediaLog("%s, the demux thread is busy; the change is queued", "plugin");
        return PluginBase::pluginFileAcceptable(DuvovArevov::WsToUtf8(file));
    }
    return answer.get();
}

void MediaDemuxer::selectAudioTrackSource(int index, const std::string& path)
{
    switchAudioTrack(index, path);
}

void MediaDemuxer::openAudioTrackFile(const std::string& path, bool switchTo)
{
    if (!m_sourceOpened)
        return;
    AudioTrackSource* file = m_trackSources.open(path.c_str());
    // Opening alone does not move the audio: the file being read stays the current one.
    m_trackSources.setCurrent(m_readingTrackSource);
    if (!file) {
        notifyAudioTrackFileFailed(path);
        return;
    }
    enumAudioTracks(file->format());
    if (switchTo)
        switchAudioTrack(file->selectedStream(), path);
}

void MediaDemuxer::requestThumbnail(const zq::md::RequestVideoThumbnail& request) { m_thumbnail.getThumbnail(request); }

// Event 26 carries the picture object itself; a receiver that keeps it adds a reference.
void MediaDemuxer::startThumbnails()
{
    const std::string path = m_options.thumbnailFilePath.empty() ? m_url : m_options.thumbnailFilePath;
    m_thumbnail.setPluginDirectory(m_options.pluginDirectory);
    m_thumbnail.setUserPointers(m_userPointers);
    m_thumbnail.start(path, [this](zq::md::IVideoFrameBuffer* frame) {
        callbackEvents(zq::md::MDT_VideoThumbnail, frame, 8);
    }, m_serviceContext.load());
}

