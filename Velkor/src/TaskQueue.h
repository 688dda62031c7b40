// FIFO of tasks queued from any thread and run by the thread that drains it.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace DuvovArevov {

class TaskQueue {
public:
    using Task = std::function<void()>;

    int queueTask(Task task) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
        return ++m_count;
    }

    // Runs every task, each outside the lock; tasks queued meanwhile run in this call.
    int procAllTask() {
        int ran = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_tasks.empty()) {
            Task task = std::move(m_tasks.front());
            m_tasks.pop_front();
            --m_count;
            lock.unlock();
            task();
            task = nullptr;
            ++ran;
            lock.lock();
        }
        return ran;
    }

    // Drops queued tasks unrun; their captures are destroyed outside the lock.
    void discardAll() {
        std::deque<Task> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_tasks);
            m_count = 0;
        }
    }

    int count() const { return m_count.load(); }

private:
    std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::atomic<int> m_count{0};
};

}  // namespace DuvovArevov
