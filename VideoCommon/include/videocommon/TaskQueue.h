// FIFO of tasks that the owning thread runs once per pass of its loop.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace DuvovArevov {

class TaskQueue {
public:
    using Task = std::function<void()>;

    // Returns the number of tasks queued after this one was added.
    int queueTask(const Task& task);
    // Runs every task, including tasks queued by a running task; each runs outside the lock.
    int procAllTask();
    int count() const { return m_count.load(); }
    // Called after every queueTask, outside the lock: lets an idle owner thread wake up for the task.
    void setWakeFunction(std::function<void()> wake);

private:
    std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::atomic<int32_t> m_count{0};
    std::function<void()> m_wake;
};

}  // namespace DuvovArevov
