// The UPnP stack's loop thread and its per-interface contexts.
#include "Corvex/CXUPnPStack.h"

#include <libgupnp/gupnp.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvex {

struct CXUPnPStack::Impl {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GUPnPContextManager* manager = nullptr;
    std::thread thread;
    std::thread::id loopThreadId;
    std::vector<GUPnPContext*> contexts;  // referenced; loop thread only
    std::map<int, std::pair<ContextHandler, ContextHandler>> handlers;
    int nextHandlerId = 1;

    static void onAvailable(GUPnPContextManager*, GUPnPContext* ctx, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        impl->contexts.push_back(static_cast<GUPnPContext*>(g_object_ref(ctx)));
        auto snapshot = impl->handlers;
        for (auto& [id, pair] : snapshot) {
            if (pair.first) pair.first(ctx);
        }
    }
    static void onUnavailable(GUPnPContextManager*, GUPnPContext* ctx, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        auto snapshot = impl->handlers;
        for (auto& [id, pair] : snapshot) {
            if (pair.second) pair.second(ctx);
        }
        for (auto it = impl->contexts.begin(); it != impl->contexts.end(); ++it) {
            if (*it == ctx) {
                g_object_unref(*it);
                impl->contexts.erase(it);
                break;
            }
        }
    }
};

namespace {

struct PostedWork {
    CXUPnPStack::Work work;
};

gboolean runPosted(gpointer data) {
    auto* posted = static_cast<PostedWork*>(data);
    if (posted->work) posted->work();
    return G_SOURCE_REMOVE;
}

void freePosted(gpointer data) { delete static_cast<PostedWork*>(data); }

}  // namespace

std::shared_ptr<CXUPnPStack> CXUPnPStack::shared() {
    static std::mutex mutex;
    static std::weak_ptr<CXUPnPStack> current;
    std::lock_guard lock(mutex);
    auto stack = current.lock();
    if (!stack) {
        stack = std::make_shared<CXUPnPStack>();
        current = stack;
    }
    return stack;
}

CXUPnPStack::CXUPnPStack() : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    impl->context = g_main_context_new();
    impl->loop = g_main_loop_new(impl->context, FALSE);
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    impl->thread = std::thread([impl, &mutex, &started, &ready] {
        g_main_context_push_thread_default(impl->context);
        // The manager and every context it makes attach their sources to this thread's context.
        impl->manager = gupnp_context_manager_create_full(GSSDP_UDA_VERSION_1_0, G_SOCKET_FAMILY_IPV4, 0);
        g_signal_connect(impl->manager, "context-available", G_CALLBACK(Impl::onAvailable), impl);
        g_signal_connect(impl->manager, "context-unavailable", G_CALLBACK(Impl::onUnavailable), impl);
        {
            // Notified under the lock: the constructor returns, and its condition variable goes, only after.
            std::lock_guard lock(mutex);
            impl->loopThreadId = std::this_thread::get_id();
            ready = true;
            started.notify_all();
        }
        g_main_loop_run(impl->loop);
        // Teardown on the loop's own thread, where the objects were made.
        impl->handlers.clear();
        g_signal_handlers_disconnect_by_data(impl->manager, impl);
        for (auto* ctx : impl->contexts) g_object_unref(ctx);
        impl->contexts.clear();
        g_object_unref(impl->manager);
        impl->manager = nullptr;
        // Lets pending finalisers and cancelled operations settle.
        while (g_main_context_iteration(impl->context, FALSE)) {
        }
        g_main_context_pop_thread_default(impl->context);
    });
    std::unique_lock lock(mutex);
    started.wait(lock, [&] { return ready; });
}

CXUPnPStack::~CXUPnPStack() {
    post([impl = m_impl.get()] { g_main_loop_quit(impl->loop); });
    if (isLoopThread()) {
        // Let go from its own thread: the loop ends by itself, nothing waits for it.
        m_impl->thread.detach();
        m_impl.release();
        return;
    }
    if (m_impl->thread.joinable()) m_impl->thread.join();
    // Work posted after the quit is dropped with the context.
    g_main_loop_unref(m_impl->loop);
    g_main_context_unref(m_impl->context);
}

void CXUPnPStack::post(Work work) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runPosted, new PostedWork{std::move(work)}, freePosted);
    g_source_attach(source, m_impl->context);
    g_source_unref(source);
}

void CXUPnPStack::runSync(const Work& work) {
    if (isLoopThread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    post([&] {
        work();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

bool CXUPnPStack::isLoopThread() const { return std::this_thread::get_id() == m_impl->loopThreadId; }

int CXUPnPStack::addContextHandlers(ContextHandler available, ContextHandler unavailable) {
    const int id = m_impl->nextHandlerId++;
    m_impl->handlers[id] = {available, std::move(unavailable)};
    auto existing = m_impl->contexts;
    for (auto* ctx : existing) {
        if (available) available(ctx);
    }
    return id;
}

void CXUPnPStack::removeContextHandlers(int id) { m_impl->handlers.erase(id); }

GUPnPContextManager* CXUPnPStack::contextManager() const { return m_impl->manager; }

GMainContext* CXUPnPStack::mainContext() const { return m_impl->context; }

std::string CXUPnPStack::hostAddress(GUPnPContext* context) {
    const char* ip = context ? gssdp_client_get_host_ip(GSSDP_CLIENT(context)) : nullptr;
    return ip ? ip : "";
}

}  // namespace Corvex
