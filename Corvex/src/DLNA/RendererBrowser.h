// The process's search for media renderers: one control point per interface context of the shared
// UPnP stack, whatever the number of windows that cast. Control points of one process that search
// side by side on one interface miss each other's answers, so every window's player subscribes here.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Corvex/CXUPnPStack.h"

typedef struct _GUPnPControlPoint GUPnPControlPoint;
typedef struct _GUPnPDeviceProxy GUPnPDeviceProxy;

namespace Corvex {

class RendererBrowser {
public:
    using Seen = std::function<void(GUPnPDeviceProxy* device, GUPnPContext* context)>;
    using Gone = std::function<void(GUPnPDeviceProxy* device)>;

    // Made on first use, ended when the last player lets it go; never let go on the loop thread.
    static std::shared_ptr<RendererBrowser> shared();
    RendererBrowser();
    ~RendererBrowser();
    RendererBrowser(const RendererBrowser&) = delete;
    RendererBrowser& operator=(const RendererBrowser&) = delete;

    const std::shared_ptr<CXUPnPStack>& stack() const { return m_stack; }

    // What a renderer needs to answer the first search and have its description read: the searches
    // go out over the first second, the answers come within the three seconds they allow.
    static constexpr int kFirstSearchWindowMs = 6000;
    // Any thread: whether the first search on the first interface has had its time.
    bool firstSearchEnded() const;

    // Loop thread only. seen runs at once for every renderer known now, then for each new one.
    int subscribe(Seen seen, Gone gone);
    void unsubscribe(int id);

private:
    struct Known {
        GUPnPDeviceProxy* device;  // referenced
        GUPnPContext* context;
    };
    static void onAvailable(GUPnPControlPoint* cp, GUPnPDeviceProxy* device, void* self);
    static void onUnavailable(GUPnPControlPoint* cp, GUPnPDeviceProxy* device, void* self);
    void contextAvailable(GUPnPContext* context);
    void contextUnavailable(GUPnPContext* context);
    void forget(GUPnPDeviceProxy* device);

    std::shared_ptr<CXUPnPStack> m_stack;
    int m_contextHandlers = 0;
    std::map<GUPnPContext*, GUPnPControlPoint*> m_controlPoints;
    std::vector<Known> m_known;
    std::map<int, std::pair<Seen, Gone>> m_subscribers;
    int m_nextId = 1;
    std::atomic<int64_t> m_firstSearchEndsMs{0};  // steady clock; 0 until an interface is searched
};

}  // namespace Corvex
