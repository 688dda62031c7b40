#include "SoundTap.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Corvex {
namespace {

std::mutex g_tapMutex;
std::shared_ptr<std::function<void(const CXSoundBuffer&)>> g_tap;
std::atomic<bool> g_tapSet{false};

}  // namespace

void setSoundTap(std::function<void(const CXSoundBuffer&)> tap)
{
    std::lock_guard<std::mutex> lock(g_tapMutex);
    g_tap = tap ? std::make_shared<std::function<void(const CXSoundBuffer&)>>(std::move(tap)) : nullptr;
    g_tapSet = g_tap != nullptr;
}

void passToSoundTap(const CXSoundBuffer& buffer)
{
    if (!g_tapSet.load(std::memory_order_relaxed))
        return;
    std::shared_ptr<std::function<void(const CXSoundBuffer&)>> tap;
    {
        std::lock_guard<std::mutex> lock(g_tapMutex);
        tap = g_tap;
    }
    if (tap)
        (*tap)(buffer);
}

}  // namespace Corvex
