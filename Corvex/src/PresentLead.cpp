#include "PresentLead.h"

#include <algorithm>

namespace Corvex {
namespace {

// A delay this long is a host that was not painting (hidden, busy elsewhere), not its usual pace.
constexpr int64_t kIgnoredDelayUs = 100'000;
// Each new delay moves the mean by this fraction of the difference.
constexpr int64_t kWeight = 8;

}  // namespace

void PresentLead::record(int64_t handedNs, int64_t drawnNs)
{
    const int64_t delayUs = (drawnNs - handedNs) / 1000;
    if (delayUs < 0 || delayUs > kIgnoredDelayUs)
        return;
    int64_t mean = m_meanUs.load(std::memory_order_relaxed);
    // Only the painting thread records: a plain read-modify-write is enough.
    m_meanUs.store(mean < 0 ? delayUs : mean + (delayUs - mean) / kWeight, std::memory_order_relaxed);
}

int64_t PresentLead::leadMs() const
{
    const int64_t mean = m_meanUs.load(std::memory_order_relaxed);
    return mean < 0 ? 0 : std::min<int64_t>(kMaxLeadMs, (mean + 500) / 1000);
}

}  // namespace Corvex
