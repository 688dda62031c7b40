#include "EngineThreads.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>

namespace Corvex {
namespace {

// At exit, a thread that does not finish in this time (a decoder stuck in a read) is left running.
constexpr int kExitWaitMs = 10000;

struct Worker {
    std::thread thread;
    bool done = false;
};

class Keeper;
Keeper& keeper();

class Keeper {
public:
    bool run(const char* name, std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_exiting)
            return false;
        reapLocked();
        registerExitHandler();
        m_workers.emplace_back();
        auto it = std::prev(m_workers.end());
        it->thread = std::thread([this, it, name, work = std::move(work)] {
            pthread_setname_np(pthread_self(), name);
            work();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                it->done = true;
            }
            m_cv.notify_all();
        });
        return true;
    }

    bool wait(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool all = m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return allDoneLocked(); });
        reapLocked();
        return all;
    }

    void finishAtExit()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_exiting = true;
        }
        exiting = true;
        if (!wait(kExitWaitMs)) {
            // No logger is safe this late; the threads left would touch what exit destroys.
            std::fprintf(stderr, "Corvex: engine threads still running at exit\n");
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Worker& w : m_workers)
                if (w.thread.joinable())
                    w.thread.detach();
        }
    }

    std::atomic<bool> exiting{false};

    // Exit handlers run in reverse order of registration, function-local statics' destructors among
    // them: registered again with every thread, the finish runs before the destructor of any static the
    // decoder made lazily while it ran (its interface tables), not only before the module's own.
    static void registerExitHandler()
    {
        std::atexit([] {
            static std::atomic<bool> ran{false};
            if (!ran.exchange(true))
                keeper().finishAtExit();
        });
    }

private:

    bool allDoneLocked() const
    {
        for (const Worker& w : m_workers)
            if (!w.done)
                return false;
        return true;
    }
    // Joins the finished threads (they have returned from their work: the join is immediate).
    void reapLocked()
    {
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->done) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::list<Worker> m_workers;
    bool m_exiting = false;
};

// Never destroyed: the exit handlers and late callers may still reach it.
Keeper& keeper()
{
    static Keeper* k = new Keeper;
    return *k;
}

}  // namespace

bool runEngineThread(const char* name, std::function<void()> work) { return keeper().run(name, std::move(work)); }

bool engineThreadsExiting() { return keeper().exiting.load(); }

bool waitForEngineThreads(int timeoutMs) { return keeper().wait(timeoutMs); }

void finishEngineThreadsAtExit()
{
    // Registered after the decoder module was loaded, the finish runs before that module's static
    // objects (its lock table) are destroyed; every new thread registers it once more.
    static std::once_flag once;
    std::call_once(once, [] { keeper().registerExitHandler(); });
}

}  // namespace Corvex
