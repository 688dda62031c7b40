// Waits on condition variables: the cancel predicate is the host's and cannot notify
// us, so a cancellable wait wakes at a short interval to ask it again.
#include "HandOver.h"

#include <algorithm>
#include <chrono>
#include <sys/syscall.h>
#include <unistd.h>

#include "MediaLog.h"
#include "RenderCancel.h"

namespace rs {

void HandOverTicket::complete() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    cv.notify_all();
}

void HandOverTicket::fail() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
    }
    cv.notify_all();
}

std::shared_ptr<HandOverTicket> HandOverHub::open() {
    auto ticket = std::make_shared<HandOverTicket>();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_open, [](const auto& w) { return w.expired(); });
    m_open.push_back(ticket);
    return ticket;
}

void HandOverHub::close(const std::shared_ptr<HandOverTicket>& ticket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_open, [&](const auto& w) {
        auto t = w.lock();
        return !t || t == ticket;
    });
}

void HandOverHub::failAll() {
    std::vector<std::weak_ptr<HandOverTicket>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        open.swap(m_open);
    }
    for (auto& w : open)
        if (auto t = w.lock()) t->fail();
}

HandOverResult WaitTicket(HandOverTicket& ticket, IRenderSystem* cancelable) {
    constexpr auto kCancelCheck = std::chrono::milliseconds(5);
    std::unique_lock<std::mutex> lock(ticket.mutex);
    auto settled = [&] { return ticket.done || ticket.failed; };
    if (!cancelable) {
        ticket.cv.wait(lock, settled);
        return ticket.done ? HandOverResult::Done : HandOverResult::Failed;
    }
    for (;;) {
        if (ticket.done) return HandOverResult::Done;
        if (ticket.failed) return HandOverResult::Failed;
        lock.unlock();
        bool canceled = IsRenderCanceled(cancelable);
        lock.lock();
        if (settled()) continue;
        if (canceled) return HandOverResult::Canceled;
        ticket.cv.wait_for(lock, kCancelCheck, settled);
    }
}

bool IsMainThread(const ViewDescriptor& view) {
    if (view.isMainThread) return view.isMainThread(view.user);
    return syscall(SYS_gettid) == getpid();
}

namespace {
void RunPosted(void* arg) {
    std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(arg));
    (*job)();
}
}  // namespace

HandOverResult dispatch_sync_cancelable(const ViewDescriptor& view, std::function<void()> work,
                                        IRenderSystem* renderSystem, HandOverHub& hub) {
    if (!view.postToMainThread) {
        work();
        return HandOverResult::Done;
    }
    auto ticket = hub.open();
    auto* job = new std::function<void()>([work = std::move(work), ticket] {
        work();
        ticket->complete();
    });
    view.postToMainThread(RunPosted, job, view.user);
    HandOverResult result = WaitTicket(*ticket, renderSystem);
    hub.close(ticket);
    if (result == HandOverResult::Canceled) MediaLog("%s,canceled", "dispatch_sync_cancelable");
    if (result == HandOverResult::Failed) MediaLog("%s,render system destroyed", "dispatch_sync_cancelable");
    return result;
}

void dispatch_async_main(const ViewDescriptor& view, std::function<void()> work) {
    if (!view.postToMainThread || IsMainThread(view)) {
        work();
        return;
    }
    view.postToMainThread(RunPosted, new std::function<void()>(std::move(work)), view.user);
}

}  // namespace rs
