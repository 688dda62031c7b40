// Which media time a sound device is playing now, from the samples handed to it at each callback.
// The device holds about one buffer ahead of each callback. While it plays on, each callback's
// samples follow the last ones and the backlog creeps towards one buffer by at most 1 ms per
// callback, so jitter neither jumps nor drifts; a device found dry starts afresh. The estimate
// never reads lower than its last answer until it is reset.
#pragma once
#include <algorithm>
#include <cstdint>

namespace Corvex {

class HeardClock {
public:
    // How far one callback may move the heard time towards a one-buffer backlog.
    static constexpr int64_t kCreepNs = 1'000'000;

    // Forgets the position (a seek, a new medium): the next samples may be anywhere.
    void reset()
    {
        m_known = false;
        m_lastAnswer = 0;
    }
    // The device starts empty (opened, or reopened after a pause): keeps the floor.
    void restart() { m_fresh = true; }

    // `spanMs` media ms starting at `firstMs` were handed over at `nowNs`; `speed` media ms per wall ms.
    void handed(int64_t nowNs, double firstMs, double spanMs, double speed, double latencyMs)
    {
        const int64_t nominal = nowNs + static_cast<int64_t>(latencyMs * 1e6);
        int64_t start = nominal;
        if (m_known && !m_fresh && m_endNs > nowNs)
            start = std::clamp(nominal, m_endNs - kCreepNs, m_endNs + kCreepNs);
        m_firstMs = firstMs;
        m_spanMs = spanMs;
        m_speed = speed > 0 ? speed : 1.0;
        m_startNs = start;
        m_endNs = start + static_cast<int64_t>(spanMs / m_speed * 1e6);
        m_known = true;
        m_fresh = false;
    }

    bool known() const { return m_known; }

    // Media ms heard at `nowNs`; never lower than the last answer since reset().
    double position(int64_t nowNs)
    {
        double pos = m_firstMs + (nowNs - m_startNs) / 1e6 * m_speed;
        pos = std::max({std::min(pos, m_firstMs + m_spanMs), m_lastAnswer, 0.0});
        m_lastAnswer = pos;
        return pos;
    }

private:
    bool m_known = false;
    bool m_fresh = true;
    double m_firstMs = 0;
    double m_spanMs = 0;
    double m_speed = 1;
    int64_t m_startNs = 0;  // wall time at which the first sample of the last callback is heard
    int64_t m_endNs = 0;    // wall time at which the last sample handed over is heard
    double m_lastAnswer = 0;
};

}  // namespace Corvex
