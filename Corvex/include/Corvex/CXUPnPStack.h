// One UPnP stack: a GLib main loop on a thread of its own and a GUPnP context manager on it,
// which makes one context per network interface. Everything that touches GUPnP runs on that
// thread; other threads hand work to it with post() or runSync(). Shared by the control point
// of a window and by the renderer role.
#pragma once
#include <functional>
#include <memory>
#include <string>

typedef struct _GMainContext GMainContext;
typedef struct _GUPnPContext GUPnPContext;
typedef struct _GUPnPContextManager GUPnPContextManager;

namespace Corvex {

class CXUPnPStack {
public:
    using Work = std::function<void()>;
    using ContextHandler = std::function<void(GUPnPContext* context)>;

    // The process's stack, made on first use and ended when its last user lets it go. Every SSDP
    // client of a process on one interface would otherwise compete for the replies sent to port 1900.
    static std::shared_ptr<CXUPnPStack> shared();

    // Starts the loop thread and the context manager on it (port 0: any free port per context).
    CXUPnPStack();
    // Ends the loop and joins its thread; never call it on the loop thread.
    ~CXUPnPStack();
    CXUPnPStack(const CXUPnPStack&) = delete;
    CXUPnPStack& operator=(const CXUPnPStack&) = delete;

    // Runs work on the loop thread later; from the loop thread too.
    void post(Work work);
    // Runs work on the loop thread and waits for it (at once when called on the loop thread).
    void runSync(const Work& work);
    bool isLoopThread() const;

    // Loop thread only. available runs for every context there is now and for each new one,
    // unavailable when an interface goes; the returned number removes the pair.
    int addContextHandlers(ContextHandler available, ContextHandler unavailable);
    void removeContextHandlers(int id);
    GUPnPContextManager* contextManager() const;
    GMainContext* mainContext() const;

    // The host address of a context, dotted text; loop thread only.
    static std::string hostAddress(GUPnPContext* context);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Corvex
