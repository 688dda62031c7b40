// The control point: discovery on every context of the stack, the SOAP calls to the chosen
// renderer, the status cache and the file server of the cast.
#include "Corvex/AppleDLNAPlayer.h"

#include <libgupnp/gupnp.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

#include "Corvex/AppleLogger.h"
#include "Corvex/CXUPnPStack.h"
#include "DLNAFileServer.h"
#include "RendererBrowser.h"

namespace Corvex {
namespace {

constexpr const char* kAVTransport = "urn:schemas-upnp-org:service:AVTransport";
constexpr const char* kRenderingControl = "urn:schemas-upnp-org:service:RenderingControl";

std::string bareUUID(const char* udn) {
    std::string text = udn ? udn : "";
    if (text.rfind("uuid:", 0) == 0) text = text.substr(5);
    return text;
}

std::string lastPathComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

using ActionDone = std::function<void(GUPnPServiceProxyAction* action, GError* error)>;

// One SOAP call in flight: its completion, and a timer that cancels it when no reply comes.
struct PendingCall {
    ActionDone done;
    GCancellable* cancellable = nullptr;
    guint timeoutId = 0;
    GMainContext* context = nullptr;
    GCancellable* all = nullptr;  // the player's, referenced
    GUPnPServiceProxyAction* action = nullptr;  // ours until the call finished
    gulong allHandler = 0;
    std::string name;
};

gboolean cancelCall(gpointer data) {
    auto* call = static_cast<PendingCall*>(data);
    call->timeoutId = 0;
    g_cancellable_cancel(call->cancellable);
    return G_SOURCE_REMOVE;
}

void finishCall(GObject* source, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<PendingCall*>(data);
    if (call->timeoutId) {
        GSource* timer = g_main_context_find_source_by_id(call->context, call->timeoutId);
        if (timer) g_source_destroy(timer);
    }
    GError* error = nullptr;
    GUPnPServiceProxyAction* action =
        gupnp_service_proxy_call_action_finish(GUPNP_SERVICE_PROXY(source), result, &error);
    // SOAP faults come with the answered action; read them as failures too.
    GError* fault = nullptr;
    if (!error && action && !gupnp_service_proxy_action_get_result(action, &fault, nullptr)) {
        error = fault;
        action = nullptr;
    }
    if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        corvexLog("DLNA %s failed: %s", call->name.c_str(), error->message);
    }
    if (call->done) call->done(error ? nullptr : action, error);
    if (error) g_error_free(error);
    gupnp_service_proxy_action_unref(call->action);
    if (call->all) {
        g_cancellable_disconnect(call->all, call->allHandler);
        g_object_unref(call->all);
    }
    g_object_unref(call->cancellable);
    delete call;
}

// Starts the call; done runs on the loop thread with the answered action or an error.
void callAction(GUPnPServiceProxy* proxy, GUPnPServiceProxyAction* action, int timeoutMs, GCancellable* all,
                ActionDone done, const char* name) {
    auto* call = new PendingCall;
    call->name = name;
    call->done = std::move(done);
    call->cancellable = g_cancellable_new();
    call->context = g_main_context_get_thread_default();
    if (all) {
        // Cancelling the whole player cancels this call too.
        call->all = G_CANCELLABLE(g_object_ref(all));
        call->allHandler = g_cancellable_connect(
            all, G_CALLBACK(+[](GCancellable*, gpointer c) { g_cancellable_cancel(G_CANCELLABLE(c)); }),
            g_object_ref(call->cancellable), g_object_unref);
    }
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs));
    g_source_set_callback(timer, cancelCall, call, nullptr);
    call->timeoutId = g_source_attach(timer, call->context);
    g_source_unref(timer);
    call->action = action;
    gupnp_service_proxy_call_action_async(proxy, action, call->cancellable, finishCall, call);
}

std::string resultString(GUPnPServiceProxyAction* action, const char* name) {
    if (!action) return "";
    GError* error = nullptr;
    char* value = nullptr;
    if (!gupnp_service_proxy_action_get_result(action, &error, name, G_TYPE_STRING, &value, nullptr)) {
        if (error) g_error_free(error);
        return "";
    }
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

}  // namespace

struct AppleDLNAPlayer::Impl : std::enable_shared_from_this<AppleDLNAPlayer::Impl> {
    struct Renderer {
        std::shared_ptr<DMRInfo> info;
        GUPnPDeviceProxy* device = nullptr;  // referenced
        GUPnPServiceProxy* avTransport = nullptr;
        GUPnPServiceProxy* rendering = nullptr;
        GUPnPContext* context = nullptr;
    };

    std::mutex mutex;
    DLNAPlayerSettings settings;
    std::weak_ptr<AppleDLNAEventDelegator> handler;
    std::shared_ptr<CXUPnPStack> stack;
    bool started = false;
    bool stopped = false;
    std::string ignoredUUID;
    std::string clientUUID;

    // Loop thread only.
    std::shared_ptr<RendererBrowser> browser;
    int subscription = 0;
    GCancellable* cancellable = nullptr;
    GSource* pollTimer = nullptr;
    bool transportInFlight = false;
    bool positionInFlight = false;
    bool mediaInfoAsked = false;

    // Under the mutex.
    std::vector<Renderer> renderers;
    std::string active;
    std::string castPath;
    std::string castURL;
    uint64_t castGeneration = 0;
    // Moves on with every command that changes the state or the position, so that a poll
    // answered from before the command cannot undo what the command set.
    uint64_t controlEpoch = 0;
    int32_t status = kNone;
    int64_t position = 0;
    int64_t trackDuration = 0;
    int64_t mediaDuration = 0;
    int64_t fileDuration = 0;

    DLNAFileServer server;

    ~Impl() {
        for (auto& r : renderers) releaseRenderer(r);
    }

    static void releaseRenderer(Renderer& r) {
        if (r.avTransport) g_object_unref(r.avTransport);
        if (r.rendering) g_object_unref(r.rendering);
        if (r.device) g_object_unref(r.device);
        r.avTransport = r.rendering = nullptr;
        r.device = nullptr;
    }

    void post(std::function<void()> work) {
        std::lock_guard lock(mutex);
        if (!stack || stopped) return;
        std::weak_ptr<Impl> weak = shared_from_this();
        stack->post([weak, work = std::move(work)] {
            if (auto self = weak.lock()) work();
        });
    }

    // --- Discovery (loop thread) ---

    void deviceAvailable(GUPnPDeviceProxy* device, GUPnPContext* context) {
        Impl* self = this;
        GUPnPDeviceInfo* info = GUPNP_DEVICE_INFO(device);
        const std::string uuid = bareUUID(gupnp_device_info_get_udn(info));
        // The ignored UUID and every UUID that begins with it: the renderers of one installation share that beginning.
        if (uuid.empty() || (!self->ignoredUUID.empty() && uuid.rfind(self->ignoredUUID, 0) == 0)) return;
        char* name = gupnp_device_info_get_friendly_name(info);
        auto record = std::make_shared<DMRInfo>();
        record->dmrUUID = uuid;
        record->dmrName = name ? std::string(name) : std::string();
        g_free(name);
        {
            std::lock_guard lock(self->mutex);
            for (const auto& r : self->renderers) {
                // The same renderer seen again, or through a second interface.
                if (r.info->dmrUUID == record->dmrUUID) return;
            }
            Renderer r;
            r.info = record;
            r.device = GUPNP_DEVICE_PROXY(g_object_ref(device));
            r.avTransport = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(info, kAVTransport));
            r.rendering = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(info, kRenderingControl));
            r.context = context;
            self->renderers.push_back(r);
        }
        self->report(record, true);
    }

    void deviceUnavailable(GUPnPDeviceProxy* device) {
        Impl* self = this;
        std::shared_ptr<DMRInfo> gone;
        {
            std::lock_guard lock(self->mutex);
            for (auto r = self->renderers.begin(); r != self->renderers.end(); ++r) {
                if (r->device == device) {
                    gone = r->info;
                    releaseRenderer(*r);
                    self->renderers.erase(r);
                    break;
                }
            }
        }
        // The cache keeps the last status and position, so whoever ends the cast knows where it was.
        if (gone) self->report(gone, false);
    }

    void report(const std::shared_ptr<DMRInfo>& info, bool added) {
        std::shared_ptr<AppleDLNAEventDelegator> target;
        {
            std::lock_guard lock(mutex);
            target = handler.lock();
        }
        if (!target) return;
        auto copy = std::make_shared<DMRInfo>(*info);
        if (added) {
            target->onDMRAdded(copy);
        } else {
            target->onDMRRemoved(copy);
        }
    }

    // The chosen renderer's services, referenced for the caller; false when none is chosen or known.
    bool activeServices(GUPnPServiceProxy** avTransport, GUPnPServiceProxy** rendering, GUPnPContext** context,
                        const std::string* which = nullptr) {
        std::lock_guard lock(mutex);
        const std::string& wanted = which ? *which : active;
        for (auto& r : renderers) {
            if (!wanted.empty() && r.info->dmrUUID == wanted) {
                if (avTransport) *avTransport = r.avTransport ? GUPNP_SERVICE_PROXY(g_object_ref(r.avTransport)) : nullptr;
                if (rendering) *rendering = r.rendering ? GUPNP_SERVICE_PROXY(g_object_ref(r.rendering)) : nullptr;
                if (context) *context = r.context;
                return true;
            }
        }
        return false;
    }

    // --- Control (loop thread) ---

    // To the chosen renderer, or to the one named by which.
    void transportCall(const char* name, GUPnPServiceProxyAction* action, ActionDone done = nullptr,
                       const std::string* which = nullptr) {
        GUPnPServiceProxy* transport = nullptr;
        if (!activeServices(&transport, nullptr, nullptr, which) || !transport) {
            gupnp_service_proxy_action_unref(action);
            if (done) done(nullptr, nullptr);
            return;
        }
        callAction(transport, action, settings.soapTimeoutMs, cancellable, std::move(done), name);
        g_object_unref(transport);
    }

    void startCast(uint64_t generation, const std::string& path) {
        GUPnPContext* context = nullptr;
        if (!activeServices(nullptr, nullptr, &context) || !context) return;
        const std::string host = CXUPnPStack::hostAddress(context);
        // Bound to the interface the renderer was found on, never to every address.
        if (!server.start(host)) return;
        const std::string mime = mimeTypeForPath(path);
        const std::string url = server.publish(path, mime);
        {
            std::lock_guard lock(mutex);
            if (generation != castGeneration) {
                server.revoke();
                return;
            }
            castURL = url;
        }
        const std::string metadata = didlForItem(lastPathComponent(path), url, mime);
        std::weak_ptr<Impl> weak = shared_from_this();
        auto play = [weak, generation] {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation)) return;
            self->transportCall("Play", gupnp_service_proxy_action_new("Play", "InstanceID", G_TYPE_UINT, 0u, "Speed",
                                                               G_TYPE_STRING, "1", nullptr));
            self->startPolling();
        };
        transportCall("SetAVTransportURI", gupnp_service_proxy_action_new("SetAVTransportURI", "InstanceID", G_TYPE_UINT, 0u, "CurrentURI",
                                                     G_TYPE_STRING, url.c_str(), "CurrentURIMetaData", G_TYPE_STRING,
                                                     metadata.c_str(), nullptr),
                      [weak, generation, url, play](GUPnPServiceProxyAction* answered, GError*) {
                          auto self = weak.lock();
                          if (!self || !self->isCurrent(generation)) return;
                          if (answered) {
                              play();
                              return;
                          }
                          // Some renderers refuse metadata they cannot read: once more without it.
                          self->transportCall("SetAVTransportURI", gupnp_service_proxy_action_new("SetAVTransportURI", "InstanceID", G_TYPE_UINT, 0u,
                                                             "CurrentURI", G_TYPE_STRING, url.c_str(),
                                                             "CurrentURIMetaData", G_TYPE_STRING, "", nullptr),
                              [play](GUPnPServiceProxyAction*, GError*) { play(); });
                      });
    }

    bool isCurrent(uint64_t generation) {
        std::lock_guard lock(mutex);
        return generation == castGeneration && !castPath.empty();
    }

    void startPolling() {
        if (pollTimer) return;
        pollTimer = g_timeout_source_new(static_cast<guint>(settings.statusPollMs));
        g_source_set_callback(pollTimer, +[](gpointer data) -> gboolean {
            static_cast<Impl*>(data)->pollOnce();
            return G_SOURCE_CONTINUE;
        }, this, nullptr);
        g_source_attach(pollTimer, g_main_context_get_thread_default());
        pollOnce();
    }

    void stopPolling() {
        if (!pollTimer) return;
        g_source_destroy(pollTimer);
        g_source_unref(pollTimer);
        pollTimer = nullptr;
    }

    void pollOnce() {
        uint64_t generation = 0, epoch = 0;
        {
            std::lock_guard lock(mutex);
            if (castPath.empty()) return;
            generation = castGeneration;
            epoch = controlEpoch;
        }
        std::weak_ptr<Impl> weak = shared_from_this();
        if (!transportInFlight) {
            transportInFlight = true;
            transportCall("GetTransportInfo", gupnp_service_proxy_action_new("GetTransportInfo", "InstanceID", G_TYPE_UINT, 0u, nullptr),
                          [weak, generation, epoch](GUPnPServiceProxyAction* answered, GError*) {
                              auto self = weak.lock();
                              if (!self) return;
                              self->transportInFlight = false;
                              // A lost or failed reply keeps the last known state.
                              if (!answered || !self->isCurrent(generation)) return;
                              const std::string state = resultString(answered, "CurrentTransportState");
                              std::lock_guard lock(self->mutex);
                              if (epoch != self->controlEpoch) return;
                              if (!state.empty()) self->status = statusFromTransportState(state, self->status);
                          });
        }
        if (!positionInFlight) {
            positionInFlight = true;
            transportCall("GetPositionInfo", gupnp_service_proxy_action_new("GetPositionInfo", "InstanceID", G_TYPE_UINT, 0u, nullptr),
                          [weak, generation, epoch](GUPnPServiceProxyAction* answered, GError*) {
                              auto self = weak.lock();
                              if (!self) return;
                              self->positionInFlight = false;
                              if (!answered || !self->isCurrent(generation)) return;
                              const std::string rel = resultString(answered, "RelTime");
                              const std::string track = resultString(answered, "TrackDuration");
                              bool askMedia = false;
                              {
                                  std::lock_guard lock(self->mutex);
                                  if (!rel.empty() && epoch == self->controlEpoch) self->position = parseUPnPTime(rel);
                                  self->trackDuration = parseUPnPTime(track);
                                  askMedia = self->trackDuration == 0 && self->mediaDuration == 0 && !self->mediaInfoAsked;
                              }
                              if (askMedia) self->askMediaInfo(generation);
                          });
        }
    }

    void askMediaInfo(uint64_t generation) {
        mediaInfoAsked = true;
        std::weak_ptr<Impl> weak = shared_from_this();
        transportCall("GetMediaInfo", gupnp_service_proxy_action_new("GetMediaInfo", "InstanceID", G_TYPE_UINT, 0u, nullptr),
                      [weak, generation](GUPnPServiceProxyAction* answered, GError*) {
                          auto self = weak.lock();
                          if (!self || !answered || !self->isCurrent(generation)) return;
                          const int64_t duration = parseUPnPTime(resultString(answered, "MediaDuration"));
                          std::lock_guard lock(self->mutex);
                          self->mediaDuration = duration;
                      });
    }

    void shutdownOnLoop() {
        stopPolling();
        if (cancellable) g_cancellable_cancel(cancellable);
        if (browser && subscription) browser->unsubscribe(subscription);
        subscription = 0;
        std::lock_guard lock(mutex);
        for (auto& r : renderers) releaseRenderer(r);
        renderers.clear();
    }
};

AppleDLNAPlayer::AppleDLNAPlayer() : m_impl(std::make_shared<Impl>()) {}

AppleDLNAPlayer::~AppleDLNAPlayer() { stopDLNA(); }

void AppleDLNAPlayer::setSettings(const DLNAPlayerSettings& settings) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->settings = settings;
}

void AppleDLNAPlayer::setEventHandler(std::weak_ptr<AppleDLNAEventDelegator> handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->handler = std::move(handler);
}

void AppleDLNAPlayer::startDLNA(const std::string& clientUUID, const std::string& ignoredDMRUUID) {
    auto impl = m_impl;
    {
        std::lock_guard lock(impl->mutex);
        if (impl->started) return;
        impl->started = true;
        impl->clientUUID = clientUUID;
        impl->ignoredUUID = ignoredDMRUUID;
        impl->browser = RendererBrowser::shared();
        impl->stack = impl->browser->stack();
    }
    Impl* raw = impl.get();
    impl->stack->runSync([raw] {
        raw->cancellable = g_cancellable_new();
        raw->subscription = raw->browser->subscribe(
            [raw](GUPnPDeviceProxy* device, GUPnPContext* context) { raw->deviceAvailable(device, context); },
            [raw](GUPnPDeviceProxy* device) { raw->deviceUnavailable(device); });
    });
}

bool AppleDLNAPlayer::firstSearchEnded() const {
    std::shared_ptr<RendererBrowser> browser;
    {
        std::lock_guard lock(m_impl->mutex);
        browser = m_impl->browser;
    }
    return browser && browser->firstSearchEnded();
}

void AppleDLNAPlayer::stopDLNA() {
    auto impl = m_impl;
    std::shared_ptr<CXUPnPStack> stack;
    {
        std::lock_guard lock(impl->mutex);
        if (!impl->stack || impl->stopped) return;
        impl->stopped = true;
        impl->castPath.clear();
        impl->castURL.clear();
        ++impl->castGeneration;
    }
    impl->server.stop();
    Impl* raw = impl.get();
    impl->stack->runSync([raw] { raw->shutdownOnLoop(); });
    std::shared_ptr<RendererBrowser> browser;
    {
        std::lock_guard lock(impl->mutex);
        stack = std::move(impl->stack);
        browser = std::move(impl->browser);
    }
    // The last user's release joins the loop thread. Calls cancelled above finish on it first.
    GCancellable* cancellable = impl->cancellable;
    impl->cancellable = nullptr;
    stack->post([cancellable] {
        if (cancellable) g_object_unref(cancellable);
    });
    browser.reset();
    stack.reset();
}

std::optional<std::vector<std::shared_ptr<DMRInfo>>> AppleDLNAPlayer::getAllDMRInfo() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->renderers.empty()) return std::nullopt;
    std::vector<std::shared_ptr<DMRInfo>> all;
    for (const auto& r : m_impl->renderers) all.push_back(std::make_shared<DMRInfo>(*r.info));
    return all;
}

void AppleDLNAPlayer::setActDMRUUID(const std::string& uuid) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->active = uuid;
}

std::optional<std::string> AppleDLNAPlayer::actDMRUUID() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->active.empty()) return std::nullopt;
    return m_impl->active;
}

void AppleDLNAPlayer::startPlay(const std::string& absolutePath) {
    auto impl = m_impl;
    const int64_t fileDuration = localDuration(absolutePath);
    uint64_t generation = 0;
    {
        std::lock_guard lock(impl->mutex);
        if (!impl->stack || impl->stopped) return;
        generation = ++impl->castGeneration;
        impl->castPath = absolutePath;
        impl->castURL.clear();
        impl->status = kNone;
        impl->position = impl->trackDuration = impl->mediaDuration = 0;
        impl->fileDuration = fileDuration;
    }
    impl->post([raw = impl.get(), generation, absolutePath] {
        raw->mediaInfoAsked = false;
        raw->startCast(generation, absolutePath);
    });
}

void AppleDLNAPlayer::stopPlay() {
    auto impl = m_impl;
    // The renderer that plays now gets the Stop, even when it is let go right after this call.
    std::string renderer;
    {
        std::lock_guard lock(impl->mutex);
        if (impl->castPath.empty()) return;
        renderer = impl->active;
        impl->castPath.clear();
        impl->castURL.clear();
        ++impl->castGeneration;
        impl->status = kStopped;
        impl->position = impl->trackDuration = impl->mediaDuration = impl->fileDuration = 0;
    }
    // No request for the old token is answered from now on.
    impl->server.revoke();
    impl->post([raw = impl.get(), renderer] {
        raw->stopPolling();
        raw->transportCall("Stop", gupnp_service_proxy_action_new("Stop", "InstanceID", G_TYPE_UINT, 0u, nullptr),
                           nullptr, &renderer);
    });
}

void AppleDLNAPlayer::pausePlay(bool pause) {
    auto impl = m_impl;
    {
        std::lock_guard lock(impl->mutex);
        if (impl->castPath.empty()) return;
        impl->status = pause ? kPaused : kPlaying;
        ++impl->controlEpoch;
    }
    impl->post([raw = impl.get(), pause] {
        if (pause) {
            raw->transportCall("Pause", gupnp_service_proxy_action_new("Pause", "InstanceID", G_TYPE_UINT, 0u, nullptr));
        } else {
            raw->transportCall("Play", gupnp_service_proxy_action_new("Play", "InstanceID", G_TYPE_UINT, 0u, "Speed",
                                                              G_TYPE_STRING, "1", nullptr));
        }
    });
}

int32_t AppleDLNAPlayer::playStatus() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->status;
}

int64_t AppleDLNAPlayer::getVideoNowTime() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->position;
}

int64_t AppleDLNAPlayer::getVideoTimeLength() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->trackDuration > 0) return m_impl->trackDuration;
    if (m_impl->mediaDuration > 0) return m_impl->mediaDuration;
    return m_impl->castPath.empty() ? 0 : m_impl->fileDuration;
}

void AppleDLNAPlayer::seek(int64_t ms) {
    auto impl = m_impl;
    {
        std::lock_guard lock(impl->mutex);
        if (impl->castPath.empty()) return;
        impl->position = std::max<int64_t>(0, ms);
        ++impl->controlEpoch;
    }
    const std::string target = formatUPnPTime(ms);
    impl->post([raw = impl.get(), target] {
        raw->transportCall("Seek", gupnp_service_proxy_action_new("Seek", "InstanceID", G_TYPE_UINT, 0u, "Unit", G_TYPE_STRING,
                                                          "REL_TIME", "Target", G_TYPE_STRING, target.c_str(), nullptr));
    });
}

void AppleDLNAPlayer::setVolume(int32_t volume) {
    auto impl = m_impl;
    const guint value = renderVolume(volume);
    impl->post([raw = impl.get(), value] {
        GUPnPServiceProxy* rendering = nullptr;
        if (!raw->activeServices(nullptr, &rendering, nullptr) || !rendering) return;
        callAction(rendering,
                   gupnp_service_proxy_action_new("SetVolume", "InstanceID", G_TYPE_UINT, 0u, "Channel", G_TYPE_STRING,
                                                  "Master", "DesiredVolume", G_TYPE_UINT, value, nullptr),
                   raw->settings.soapTimeoutMs, raw->cancellable, nullptr, "SetVolume");
        g_object_unref(rendering);
    });
}

std::string AppleDLNAPlayer::castURL() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->castURL;
}

}  // namespace Corvex
