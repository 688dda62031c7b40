#include "PluginManager.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/packet.h>
}

#include "videocommon/MediaLog.h"
#include "videocommon/TextConvert.h"

namespace PluginBase {
namespace {

// A plug-in that reports more chapters than this is not believed.
constexpr int kMaxChapters = 4096;

bool ownedSafely(const struct stat& st)
{
    return (st.st_uid == 0 || st.st_uid == geteuid()) && !(st.st_mode & S_IWOTH);
}

}  // namespace

bool pluginFileAcceptable(const std::string& path)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        MediaLog("%s, %s is no file", "loadPlugin", path.c_str());
        return false;
    }
    if (!ownedSafely(st)) {
        MediaLog("%s, %s may be changed by other users, refused", "loadPlugin", path.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    struct stat dir{};
    if (stat(folder.c_str(), &dir) != 0 || (!(dir.st_mode & S_ISVTX) && !ownedSafely(dir))) {
        MediaLog("%s, the folder of %s may be changed by other users, refused", "loadPlugin", path.c_str());
        return false;
    }
    unsigned char magic[4] = {0};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool elf = fd >= 0 && read(fd, magic, 4) == 4 && std::memcmp(magic, "\177ELF", 4) == 0;
    if (fd >= 0)
        close(fd);
    if (!elf) {
        MediaLog("%s, %s is not a library", "loadPlugin", path.c_str());
        return false;
    }
    return true;
}

template <typename Entry, typename Lock>
bool BasePluginManager<Entry, Lock>::loadPlugin(const std::wstring& path, const Step& step)
{
    std::lock_guard<Lock> guard(m_lock);
    if (path.empty() || m_plugins.count(path))
        return false;
    const std::string file = DuvovArevov::WsToUtf8(path);
    if (!pluginFileAcceptable(file))
        return false;
    void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        MediaLog("%s, cannot load %s: %s", "loadPlugin", file.c_str(), why ? why : "?");
        return false;
    }
    auto element = std::make_unique<Element>();
    element->handle = handle;
    element->path = path;
    if (!step(*element)) {
        dlclose(handle);
        return false;
    }
    m_plugins.emplace(path, std::move(element));
    return true;
}

template <typename Entry, typename Lock>
int BasePluginManager<Entry, Lock>::loadDir(const std::wstring& dir, const Step& step)
{
    // No folder means no plug-ins: never the current directory.
    if (dir.empty())
        return 0;
    const std::string folder = DuvovArevov::WsToUtf8(dir);
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(listing);
    int loaded = 0;
    for (const std::string& name : names) {
        char path[1024];
        const int n = std::snprintf(path, sizeof path, "%s/%s", folder.c_str(), name.c_str());
        if (n < 0 || n >= static_cast<int>(sizeof path))
            continue;
        const std::wstring wide = DuvovArevov::Utf8ToWs(path);
        if (!contains(wide) && loadPlugin(wide, step))
            ++loaded;
    }
    return loaded;
}

template <typename Entry, typename Lock>
bool BasePluginManager<Entry, Lock>::unloadPlugin(const std::wstring& path, const std::function<void(Element&)>& before)
{
    std::lock_guard<Lock> guard(m_lock);
    auto it = m_plugins.find(path);
    if (it == m_plugins.end())
        return false;
    if (before)
        before(*it->second);
    dlclose(it->second->handle);
    m_plugins.erase(it);
    return true;
}

template <typename Entry, typename Lock>
void BasePluginManager<Entry, Lock>::closeAll(const std::function<void(Element&)>& before)
{
    std::lock_guard<Lock> guard(m_lock);
    for (auto& [path, element] : m_plugins) {
        if (before)
            before(*element);
        dlclose(element->handle);
    }
    m_plugins.clear();
}

template class BasePluginManager<MediaPluginEntry, std::recursive_mutex>;
template class BasePluginManager<DemuxerPluginEntry, NoneLock>;

}  // namespace PluginBase

// ---------------------------------------------------------------- media plug-ins

bool MediaPluginManager::accept(PluginBase::PluginElement<MediaPluginEntry>& element)
{
    auto onLoad = reinterpret_cast<OnLoadMediaPluginFn>(dlsym(element.handle, "OnLoadMediaPlugin"));
    if (!onLoad)
        return false;
    auto host = std::make_shared<zq::md::MediaPluginHost>();
    host->libraryHandle = element.handle;
    host->source = m_source.load();
    host->decoder = m_decoder;
    host->log = &MediaLog;
    MediaPlugin::MediaPluginFunction* descriptor = onLoad(host.get());
    if (!descriptor)
        return false;
    MediaPluginEntry& entry = element.entry;
    entry.descriptor = descriptor;
    entry.onLoad = onLoad;
    entry.onUnload = reinterpret_cast<OnUnloadMediaPluginFn>(dlsym(element.handle, "OnUnloadMediaPlugin"));
    entry.host = std::move(host);
    std::memset(&entry.copy, 0, sizeof entry.copy);
    const int32_t size = descriptor->size;
    if (size > 0)
        std::memcpy(&entry.copy, descriptor, static_cast<size_t>(std::min<int32_t>(size, sizeof entry.copy)));
    entry.copy.size = sizeof entry.copy;
    // Functions past what the plug-in declared stay empty: it is never called for them.
    if (size < 16)
        entry.copy.onReadPacket = nullptr;
    if (size < 24)
        entry.copy.onSeek = nullptr;
    if (size < 32)
        entry.copy.onDecodedFrameBuffer = nullptr;
    if (size < 40)
        entry.copy.onMediaEvent = nullptr;
    return true;
}

int MediaPluginManager::loadAll(const std::wstring& dir)
{
    const int n = m_plugins.loadDir(dir, [this](auto& e) { return accept(e); });
    m_any = !empty();
    return n;
}

bool MediaPluginManager::loadPlugin(const std::wstring& path)
{
    const bool ok = m_plugins.loadPlugin(path, [this](auto& e) { return accept(e); });
    m_any = !empty();
    return ok;
}

bool MediaPluginManager::unLoadPlugin(const std::wstring& path)
{
    const bool ok = m_plugins.unloadPlugin(path, [](auto& e) {
        if (e.entry.onUnload)
            e.entry.onUnload(e.entry.descriptor);
    });
    m_any = !empty();
    return ok;
}

void MediaPluginManager::unloadAllPlugins()
{
    m_plugins.unloadAllPlugins([](auto& e) {
        if (e.entry.onUnload)
            e.entry.onUnload(e.entry.descriptor);
    });
    m_any = false;
}

void MediaPluginManager::onReadPacket(AVPacket* packet)
{
    if (!m_any || !packet)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_plugins.lock());
    AVPacket* copy = av_packet_clone(packet);
    if (!copy)
        return;
    m_plugins.forEach([&](auto& e) {
        if (e.entry.copy.onReadPacket)
            e.entry.copy.onReadPacket(e.entry.descriptor, copy);
    });
    av_packet_free(&copy);
}

void MediaPluginManager::onSeek(int64_t microseconds)
{
    if (!m_any)
        return;
    m_plugins.forEach([&](auto& e) {
        if (e.entry.copy.onSeek)
            e.entry.copy.onSeek(e.entry.descriptor, microseconds);
    });
}

void MediaPluginManager::onDecodedFrameBuffer(zq::md::IFrameBuffer* frame)
{
    if (!m_any)
        return;
    m_plugins.forEach([&](auto& e) {
        if (e.entry.copy.onDecodedFrameBuffer)
            e.entry.copy.onDecodedFrameBuffer(e.entry.descriptor, frame);
    });
}

void MediaPluginManager::onMediaEvent(zq::md::OrvaneEvent event, void* data, int size)
{
    if (!m_any)
        return;
    m_plugins.forEach([&](auto& e) {
        if (e.entry.copy.onMediaEvent)
            e.entry.copy.onMediaEvent(e.entry.descriptor, event, data, size);
    });
}

// ---------------------------------------------------------------- demuxer plug-ins

namespace {

int envAddRef(MediaPlugin::StreamSourcePluginEnv* env)
{
    return __atomic_add_fetch(&env->refCount, 1, __ATOMIC_ACQ_REL);
}

int envRelease(MediaPlugin::StreamSourcePluginEnv* env)
{
    const int left = __atomic_sub_fetch(&env->refCount, 1, __ATOMIC_ACQ_REL);
    if (left == 0)
        std::free(env);
    return left;
}

}  // namespace

DemuxerPluginManager::DemuxerPluginManager()
{
    m_env = static_cast<MediaPlugin::StreamSourcePluginEnv*>(std::calloc(1, sizeof(MediaPlugin::StreamSourcePluginEnv)));
    if (!m_env)
        throw std::bad_alloc();
    m_env->log = &MediaLog;
    m_env->interrupt = &DemuxerPluginManager::interrupt;
    m_env->interruptContext = this;
    m_env->readCancel = &DemuxerPluginManager::readCanceler;
    m_env->readCancelContext = this;
    m_env->AddRef = &envAddRef;
    m_env->Release = &envRelease;
    m_env->refCount = 1;
}

DemuxerPluginManager::~DemuxerPluginManager()
{
    // A plug-in that kept the environment may call its functions later: they must not reach this object.
    m_env->interrupt = [](void*) { return 1; };
    m_env->readCancel = [](void*) { return 1; };
    m_env->interruptContext = m_env->readCancelContext = nullptr;
    envRelease(m_env);
    freeChapters();
    m_plugins.unloadAllPlugins({});
}

int DemuxerPluginManager::initialize(const std::wstring& dir)
{
    return m_plugins.loadDir(dir, [](auto& e) {
        DemuxerPluginEntry& entry = e.entry;
        auto sym = [&](const char* name) { return dlsym(e.handle, name); };
        entry.open = reinterpret_cast<OpenCustomStreamFn>(sym("OpenCustomStream"));
        if (!entry.open)
            return false;
        entry.close = reinterpret_cast<CloseCustomStreamFn>(sym("CloseCustomStream"));
        entry.seek = reinterpret_cast<SeekCustomStreamFn>(sym("SeekCustomStream"));
        entry.read = reinterpret_cast<ReadCustomStreamFn>(sym("ReadCustomStream"));
        entry.onRead = reinterpret_cast<OnReadCustomStreamFn>(sym("OnReadCustomStream"));
        entry.getChapters = reinterpret_cast<GetChapterInfosFn>(sym("GetChapterInfos"));
        entry.selectChapter = reinterpret_cast<SelectChapterFn>(sym("SelectChapter"));
        entry.freeChapters = reinterpret_cast<FreeChapterInfosFn>(sym("FreeChapterInfos"));
        entry.seekCompleted = reinterpret_cast<SeekCompletedFn>(sym("SeekCompleted"));
        entry.isBufferEOF = reinterpret_cast<IsBufferEOFFn>(sym("IsBufferEOF"));
        entry.onMediaEvent = reinterpret_cast<OnMediaEventFn>(sym("OnMediaEvent"));
        return true;
    });
}

AVFormatContext* DemuxerPluginManager::openStream(const char* url)
{
    if (!url || m_open)
        return nullptr;
    DemuxerPluginEntry* winner = nullptr;
    AVFormatContext* context = nullptr;
    m_plugins.forEach([&](auto& e) {
        if (!winner) {
            context = e.entry.open(url, m_env);
            if (context)
                winner = &e.entry;
        }
    });
    if (!winner)
        return nullptr;
    m_open = winner;
    m_context = context;
    if (winner->getChapters) {
        int count = 0;
        winner->getChapters(context, nullptr, &count);
        if (count > PluginBase::kMaxChapters) {
            MediaLog("%s, %d chapters is not believable, none are used", "openStream", count);
            count = 0;
        }
        if (count >= 2) {
            m_chapters = static_cast<MediaPlugin::ChapterRecord*>(std::calloc(size_t(count), sizeof(MediaPlugin::ChapterRecord)));
            if (m_chapters) {
                int filled = count;
                winner->getChapters(context, m_chapters, &filled);
                // Never more records than the buffer holds, whatever the second answer says.
                m_chapterCount = std::clamp(filled, 0, count);
                if (m_chapterIndex < 0) {
                    for (int i = 0; i < m_chapterCount; ++i)
                        if (m_chapters[i].preferred) {
                            m_chapterIndex = i;
                            break;
                        }
                } else if (winner->selectChapter) {
                    if (m_chapterIndex >= m_chapterCount) {
                        MediaLog("%s,invalid chapter idx:%d > num chapters:%d", "openStream", m_chapterIndex,
                                 m_chapterCount);
                    } else if (AVFormatContext* chapter = winner->selectChapter(&context, &m_chapters[m_chapterIndex])) {
                        context = chapter;
                        m_context = chapter;
                    }
                }
            }
        }
    }
    return m_context;
}

void DemuxerPluginManager::freeChapters()
{
    if (!m_chapters)
        return;
    if (m_open && m_open->freeChapters)
        m_open->freeChapters(m_chapters, m_chapterCount);
    std::free(m_chapters);
    m_chapters = nullptr;
    m_chapterCount = 0;
}

bool DemuxerPluginManager::closeStream(AVFormatContext*& context)
{
    if (!context || !m_open || context != m_context)
        return false;
    if (m_open->close)
        m_open->close(context, &context);
    context = nullptr;
    freeChapters();
    m_chapterIndex = -1;
    m_open = nullptr;
    m_context = nullptr;
    return true;
}

int64_t DemuxerPluginManager::seekStream(int64_t ms)
{
    return m_open && m_open->seek ? m_open->seek(m_context, ms) : 0;
}

int DemuxerPluginManager::readStream(AVPacket* packet)
{
    return m_open && m_open->read && m_open->read(m_context, packet) ? 0 : -1;
}

void DemuxerPluginManager::onRead(AVPacket* packet)
{
    if (m_open && m_open->onRead)
        m_open->onRead(m_context, packet);
}

void DemuxerPluginManager::seekCompleted(int result)
{
    if (m_open && m_open->seekCompleted)
        m_open->seekCompleted(m_context, result);
}

void DemuxerPluginManager::onMediaEvent(zq::md::OrvaneEvent event, void* data, int size)
{
    if (m_open && m_open->onMediaEvent)
        m_open->onMediaEvent(m_context, event, data, size);
}

bool DemuxerPluginManager::isBufferEOF()
{
    return !m_open || !m_open->isBufferEOF || m_open->isBufferEOF(m_context);
}

int DemuxerPluginManager::interrupt(void* manager)
{
    auto* self = static_cast<DemuxerPluginManager*>(manager);
    return self && self->m_interrupt && self->m_interrupt() == 1 ? 1 : 0;
}

int DemuxerPluginManager::readCanceler(void* manager)
{
    auto* self = static_cast<DemuxerPluginManager*>(manager);
    return self && self->m_readCancel && self->m_readCancel() == 1 ? 1 : 0;
}
