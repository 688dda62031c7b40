// One renderer control point per interface, shared by every player of the process.
#include "RendererBrowser.h"

#include <libgupnp/gupnp.h>

#include <mutex>

namespace Corvex {
namespace {
constexpr const char* kRendererType = "urn:schemas-upnp-org:device:MediaRenderer:1";

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}

std::shared_ptr<RendererBrowser> RendererBrowser::shared() {
    static std::mutex mutex;
    static std::weak_ptr<RendererBrowser> current;
    std::lock_guard lock(mutex);
    auto browser = current.lock();
    if (!browser) {
        browser = std::make_shared<RendererBrowser>();
        current = browser;
    }
    return browser;
}

RendererBrowser::RendererBrowser() : m_stack(CXUPnPStack::shared()) {
    m_stack->runSync([this] {
        m_contextHandlers = m_stack->addContextHandlers([this](GUPnPContext* c) { contextAvailable(c); },
                                                        [this](GUPnPContext* c) { contextUnavailable(c); });
    });
}

RendererBrowser::~RendererBrowser() {
    m_stack->runSync([this] {
        m_stack->removeContextHandlers(m_contextHandlers);
        m_subscribers.clear();
        for (auto& [context, cp] : m_controlPoints) {
            g_signal_handlers_disconnect_by_data(cp, this);
            gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp), FALSE);
            g_object_unref(cp);
        }
        m_controlPoints.clear();
        for (auto& known : m_known) g_object_unref(known.device);
        m_known.clear();
    });
}

int RendererBrowser::subscribe(Seen seen, Gone gone) {
    const int id = m_nextId++;
    m_subscribers[id] = {seen, std::move(gone)};
    auto known = m_known;
    for (const auto& k : known) {
        if (seen) seen(k.device, k.context);
    }
    return id;
}

void RendererBrowser::unsubscribe(int id) { m_subscribers.erase(id); }

void RendererBrowser::contextAvailable(GUPnPContext* context) {
    GUPnPControlPoint* cp = gupnp_control_point_new(context, kRendererType);
    g_signal_connect(cp, "device-proxy-available", G_CALLBACK(onAvailable), this);
    g_signal_connect(cp, "device-proxy-unavailable", G_CALLBACK(onUnavailable), this);
    m_controlPoints[context] = cp;
    gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp), TRUE);
    if (m_firstSearchEndsMs.load() == 0) m_firstSearchEndsMs = nowMs() + kFirstSearchWindowMs;
}

bool RendererBrowser::firstSearchEnded() const {
    const int64_t ends = m_firstSearchEndsMs.load();
    return ends != 0 && nowMs() >= ends;
}

void RendererBrowser::contextUnavailable(GUPnPContext* context) {
    auto it = m_controlPoints.find(context);
    if (it == m_controlPoints.end()) return;
    // Renderers seen through this interface go with it.
    std::vector<GUPnPDeviceProxy*> gone;
    for (const auto& k : m_known) {
        if (k.context == context) gone.push_back(k.device);
    }
    for (auto* device : gone) forget(device);
    g_signal_handlers_disconnect_by_data(it->second, this);
    g_object_unref(it->second);
    m_controlPoints.erase(it);
}

void RendererBrowser::onAvailable(GUPnPControlPoint* cp, GUPnPDeviceProxy* device, void* data) {
    auto* self = static_cast<RendererBrowser*>(data);
    GUPnPContext* context = gupnp_control_point_get_context(cp);
    self->m_known.push_back({GUPNP_DEVICE_PROXY(g_object_ref(device)), context});
    auto subscribers = self->m_subscribers;
    for (auto& [id, pair] : subscribers) {
        if (pair.first) pair.first(device, context);
    }
}

void RendererBrowser::onUnavailable(GUPnPControlPoint*, GUPnPDeviceProxy* device, void* data) {
    static_cast<RendererBrowser*>(data)->forget(device);
}

void RendererBrowser::forget(GUPnPDeviceProxy* device) {
    for (auto it = m_known.begin(); it != m_known.end(); ++it) {
        if (it->device != device) continue;
        auto subscribers = m_subscribers;
        for (auto& [id, pair] : subscribers) {
            if (pair.second) pair.second(device);
        }
        g_object_unref(it->device);
        m_known.erase(it);
        return;
    }
}

}  // namespace Corvex
