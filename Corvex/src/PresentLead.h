// How long a picture takes from being handed to the view until it is drawn: the host paints on its
// own loop (after its vertical blank, for a window) and drawing takes time. The video pacing hands
// each picture over that much before its time, so that it is drawn when the sound of its instant
// is heard rather than a paint later.
#pragma once
#include <atomic>
#include <cstdint>

namespace Corvex {

class PresentLead {
public:
    // One picture handed over at handedNs was drawn at drawnNs (steady clock).
    void record(int64_t handedNs, int64_t drawnNs);
    // The lead to use now, in whole ms: a running mean of the recent delays, at most kMaxLeadMs.
    int64_t leadMs() const;

    static constexpr int64_t kMaxLeadMs = 30;

private:
    std::atomic<int64_t> m_meanUs{-1};  // -1: nothing drawn yet
};

}  // namespace Corvex
