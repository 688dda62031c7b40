// The installed maker of renderer hosts.
#include "Corvex/CXDMRHost.h"

#include <mutex>

namespace Corvex {
namespace {
std::mutex g_mutex;
CXDMRHost::Maker g_maker;
}  // namespace

void CXDMRHost::install(Maker maker) {
    std::lock_guard lock(g_mutex);
    g_maker = std::move(maker);
}

std::shared_ptr<CXDMRHost> CXDMRHost::make() {
    Maker maker;
    {
        std::lock_guard lock(g_mutex);
        maker = g_maker;
    }
    return maker ? maker() : nullptr;
}

}  // namespace Corvex
