// The host's main-queue hook, and a serial fall-back thread for hosts that never set one.
#include "Corvex/CXMainQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Corvex/AppleLogger.h"

namespace Corvex {
namespace {

std::mutex g_posterMutex;
CXMainQueuePoster g_poster;

// One detached serial thread; callbacks still arrive one at a time and in order.
class FallbackQueue {
public:
    static FallbackQueue& get()
    {
        static FallbackQueue* queue = new FallbackQueue;  // never destroyed: may run at exit
        return *queue;
    }
    void post(CXTask task)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_tasks.push_back(std::move(task));
        m_cv.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return !m_tasks.empty(); });
            CXTask task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<CXTask> m_tasks;
    bool m_started = false;
};

}  // namespace

void setMainQueue(CXMainQueuePoster poster)
{
    std::lock_guard<std::mutex> lock(g_posterMutex);
    g_poster = std::move(poster);
}

bool hasMainQueue()
{
    std::lock_guard<std::mutex> lock(g_posterMutex);
    return static_cast<bool>(g_poster);
}

void postToMainQueue(CXTask task)
{
    CXMainQueuePoster poster;
    {
        std::lock_guard<std::mutex> lock(g_posterMutex);
        poster = g_poster;
    }
    if (poster) {
        poster(std::move(task));
        return;
    }
    static std::once_flag warned;
    std::call_once(warned, [] { corvexLog("postToMainQueue, no main queue set: callbacks run on the engine's callback thread"); });
    FallbackQueue::get().post(std::move(task));
}

}  // namespace Corvex
