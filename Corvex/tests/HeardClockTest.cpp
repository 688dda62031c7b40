// The heard-time estimate of the sound device, driven by scripted callback times: it never steps
// back while playing, whatever the callbacks' timing, and stays with the device's real output.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeardClock.h"

using Corvex::HeardClock;

namespace {

constexpr double kBufferMs = 1024 * 1000.0 / 48000;  // one SDL buffer at 48 kHz
constexpr int64_t kMs = 1'000'000;

struct Callback {
    double atMs;     // wall time of the callback
    double firstMs;  // media time of its first sample
    double spanMs;   // media ms handed over
    double speed;
    bool restart = false;  // the device was reopened just before (resume)
};

// Callbacks of a device asking for one buffer per buffer period, from `fromMs`, with `late` added to each.
std::vector<Callback> regular(int count, double fromMs, double firstMs, double speed, std::vector<double> late = {})
{
    std::vector<Callback> out;
    for (int i = 0; i < count; ++i) {
        double jitter = late.empty() ? 0 : late[i % late.size()];
        out.push_back({fromMs + i * kBufferMs / speed + jitter, firstMs + i * kBufferMs, kBufferMs, speed});
    }
    return out;
}

// Samples the position every millisecond across the script; fails on any step back.
std::vector<double> run(HeardClock& clock, const std::vector<Callback>& script, double untilMs)
{
    std::vector<double> seen;
    size_t next = 0;
    for (double t = script.front().atMs; t <= untilMs; t += 0.5) {
        while (next < script.size() && script[next].atMs <= t) {
            const Callback& c = script[next++];
            if (c.restart)
                clock.restart();
            clock.handed(int64_t(c.atMs * kMs), c.firstMs, c.spanMs, c.speed, kBufferMs);
        }
        double p = clock.position(int64_t(t * kMs));
        if (!seen.empty()) {
            EXPECT_GE(p, seen.back()) << "at " << t << " ms";
        }
        seen.push_back(p);
    }
    return seen;
}

struct Schedule {
    const char* name;
    std::vector<Callback> script;
    double untilMs;
    double heardAtEnd;  // media ms the device really plays at untilMs
    double tolerance;
};

class HeardClockSchedules : public ::testing::TestWithParam<Schedule> {};

std::vector<Callback> concat(std::vector<Callback> a, const std::vector<Callback>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_P(HeardClockSchedules, NeverStepsBackAndFollowsTheDevice)
{
    const Schedule& s = GetParam();
    HeardClock clock;
    auto seen = run(clock, s.script, s.untilMs);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), s.heardAtEnd, s.tolerance) << s.name;
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, HeardClockSchedules,
    ::testing::Values(
        // 100 even callbacks: the first sample is heard one buffer after the first callback.
        Schedule{"even", regular(100, 0, 0, 1.0), 1000, 1000 - kBufferMs, 0.5},
        // Callbacks early and late by up to 6 ms around the device's own pace.
        Schedule{"jitter", regular(100, 0, 0, 1.0, {0, 6, -3, 4, -6, 1, 5, -2}), 1000, 1000 - kBufferMs, 7},
        // The device ran dry for 60 ms (the feeder stalled): the next samples are heard at once and
        // the position goes on from where the sound stopped.
        Schedule{"underrun", concat(regular(20, 0, 0, 1.0), regular(30, 20 * kBufferMs + 60, 20 * kBufferMs, 1.0)),
                 1000, 1000 - 60 - kBufferMs, 1.5},
        // Twice the speed after 20 callbacks: a buffer then lasts half as long.
        Schedule{"speed up", concat(regular(20, 0, 0, 1.0), regular(60, 20 * kBufferMs, 20 * kBufferMs, 2.0)),
                 800, 20 * kBufferMs + (800 - 20 * kBufferMs - kBufferMs) * 2.0, 2 * kBufferMs + 1},
        Schedule{"slow down", concat(regular(40, 0, 0, 1.0), regular(20, 40 * kBufferMs, 40 * kBufferMs, 0.5)),
                 1200, 40 * kBufferMs + (1200 - 40 * kBufferMs - kBufferMs) * 0.5, kBufferMs + 1}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(HeardClock, AResumedDeviceHoldsThePositionUntilItsFirstSamplesAreHeard)
{
    HeardClock clock;
    auto before = regular(10, 0, 0, 1.0);
    run(clock, before, 10 * kBufferMs);
    double paused = clock.position(int64_t(10 * kBufferMs * kMs));
    // Reopened 500 ms later: it starts empty, so its first samples are heard one buffer after the callback.
    auto after = regular(20, 10 * kBufferMs + 500, 10 * kBufferMs, 1.0);
    after.front().restart = true;
    auto seen = run(clock, after, 10 * kBufferMs + 500 + 10 * kBufferMs);
    EXPECT_GE(seen.front(), paused);
    EXPECT_NEAR(seen.back(), 10 * kBufferMs + 9 * kBufferMs, 0.5);
}

TEST(HeardClock, AResetAllowsAnEarlierPlaceAndACallbackLateByMoreThanABufferNeverJumps)
{
    HeardClock clock;
    run(clock, regular(50, 0, 5000, 1.0), 50 * kBufferMs);
    EXPECT_GT(clock.position(int64_t(50 * kBufferMs * kMs)), 5000);
    clock.reset();
    clock.restart();
    clock.handed(int64_t(2000 * kMs), 1000, kBufferMs, 1.0, kBufferMs);
    EXPECT_LT(clock.position(int64_t((2000 + kBufferMs) * kMs)), 1001);
}
