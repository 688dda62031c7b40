// Handing work to another thread and waiting for it: to the host's main thread
// (cancellable through the host's predicate) or to the thread that polls the render
// system. A render system being destroyed fails every wait still open on it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "IRenderSystem.h"
#include "RSViewDescriptor.h"

namespace rs {

struct HandOverTicket {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool failed = false;

    void complete();
    void fail();
};

enum class HandOverResult { Done, Canceled, Failed };

// The open waits of one render system.
class HandOverHub {
public:
    std::shared_ptr<HandOverTicket> open();
    void close(const std::shared_ptr<HandOverTicket>& ticket);
    void failAll();

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<HandOverTicket>> m_open;
};

// Blocks until the ticket completes or fails; with a render system, also returns
// Canceled once the host's predicate answers true for it.
HandOverResult WaitTicket(HandOverTicket& ticket, IRenderSystem* cancelable);

// True on the host's main thread (its own test, else the process's first thread).
bool IsMainThread(const ViewDescriptor& view);

// Runs work on the main thread and waits until it ran, the host cancels, or the render
// system is destroyed. Without a poster the work runs on the calling thread. A cancelled
// or failed wait leaves the work queued; it runs later with its captures kept alive.
HandOverResult dispatch_sync_cancelable(const ViewDescriptor& view, std::function<void()> work,
                                        IRenderSystem* renderSystem, HandOverHub& hub);

// Posts work to the main thread without waiting (runs it at once on the main thread or
// without a poster).
void dispatch_async_main(const ViewDescriptor& view, std::function<void()> work);

}  // namespace rs
