// Task queue: tasks leave the queue one at a time and run with the mutex released.
#include "videocommon/TaskQueue.h"

namespace DuvovArevov {

int TaskQueue::queueTask(const Task& task)
{
    int count = 0;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_tasks.push_back(task);
        count = ++m_count;
        wake = m_wake;
    }
    if (wake)
        wake();
    return count;
}

void TaskQueue::setWakeFunction(std::function<void()> wake)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wake = std::move(wake);
}

int TaskQueue::procAllTask()
{
    int ran = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_tasks.empty()) {
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        --m_count;
        lock.unlock();
        if (task)
            task();
        ++ran;
        lock.lock();
    }
    return ran;
}

}  // namespace DuvovArevov
