// A minimal main queue for programs without a UI loop (tools, tests): tasks posted from any
// thread run on the thread that calls run*(). install() makes it the engine's main queue.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "Corvex/CXMainQueue.h"

namespace Corvex {

class CXRunLoop {
public:
    void post(CXTask task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_cv.notify_all();
    }

    // Makes this loop the engine's main queue (the loop must outlive every engine).
    void install()
    {
        setMainQueue([this](CXTask task) { post(std::move(task)); });
    }

    // Runs tasks until pred() holds or the timeout passes; answers pred().
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_tasks.empty()) {
                if (m_cv.wait_until(lock, end) == std::cv_status::timeout && m_tasks.empty())
                    return pred();
                continue;
            }
            CXTask task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }

    // Runs tasks for the given time.
    void runFor(std::chrono::milliseconds time)
    {
        auto end = std::chrono::steady_clock::now() + time;
        runUntil([&] { return std::chrono::steady_clock::now() >= end; }, time);
    }

    // Runs what is queued now, without waiting.
    void drain()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_tasks.empty())
                return;
            CXTask task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<CXTask> m_tasks;
};

}  // namespace Corvex
