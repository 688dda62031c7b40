// Debounce and throttle on a hand-driven queue and clock: which request runs, and when.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Foundation/Util/Timing/Debouncer.h"
#include "Foundation/Util/Timing/Throttle.h"
#include "ManualQueue.h"

namespace {

struct Ran {
  int request;
  std::int64_t atMs;
  bool operator==(const Ran&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Ran& run) {
  return out << "request " << run.request << " at " << run.atMs << " ms";
}

class Timing : public ::testing::Test {
 protected:
  // Issues request i at times[i] ms, then lets the queue run to the end.
  template <class Coalescer>
  std::vector<Ran> drive(Coalescer& coalescer, const std::vector<std::int64_t>& times) {
    std::vector<Ran> runs;
    for (std::size_t i = 0; i < times.size(); ++i) {
      queue->advanceTo(times[i]);
      coalescer.call([this, &runs, i] { runs.push_back({static_cast<int>(i), queue->elapsedMs()}); });
    }
    queue->advanceTo(100000);
    return runs;
  }
  std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
  Throttle::Clock clock = [q = queue.get()] { return q->now(); };
};

TEST_F(Timing, DebouncerRunsTheLastOfABurstOneIntervalLater) {
  struct Case {
    std::int64_t interval;
    std::vector<std::int64_t> calls;
    std::vector<Ran> expected;
  };
  const Case cases[] = {
      {100, {0, 50, 120}, {{2, 220}}},
      {100, {0, 99}, {{1, 199}}},
      {100, {0, 150}, {{0, 100}, {1, 250}}},
      {200, {0}, {{0, 200}}},
  };
  for (const Case& c : cases) {
    queue = std::make_shared<ManualQueue>();
    Debouncer debouncer("Debouncer", c.interval, queue);
    EXPECT_EQ(drive(debouncer, c.calls), c.expected) << "interval " << c.interval;
  }
}

TEST_F(Timing, DebouncerBelowOneMillisecondRunsSynchronously) {
  Debouncer debouncer("Debouncer", 0, queue);
  int runs = 0;
  debouncer.call([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue->pendingCount(), 0u);
}

TEST_F(Timing, ThrottleRunsAtOnceAfterQuietAndDefersAFullIntervalOtherwise) {
  queue->advanceTo(10000);  // created long after the start of the clock
  Throttle throttle("Throttle", 100, queue, clock);
  // Created "long ago": the first request at +1000 runs at once.
  const std::vector<Ran> runs = drive(throttle, {11000, 11030, 11060, 11300});
  EXPECT_EQ(runs, (std::vector<Ran>{{0, 11000}, {2, 11160}, {3, 11300}}));
}

TEST_F(Timing, ThrottleRequestRightAfterCreationIsDeferred) {
  Throttle throttle("Throttle", 100, queue, clock);
  EXPECT_EQ(drive(throttle, {0}), (std::vector<Ran>{{0, 100}}));
  queue = std::make_shared<ManualQueue>();
  Throttle boundary("Throttle", 100, queue, [q = queue.get()] { return q->now(); });
  // Exactly one interval after the last run is not yet "older than the interval".
  EXPECT_EQ(drive(boundary, {100, 201}), (std::vector<Ran>{{0, 200}, {1, 301}}));
}

TEST_F(Timing, ThrottleUnderASteadyStreamRunsTheLatestAboutOncePerInterval) {
  Throttle throttle("Throttle", 100, queue, clock);
  std::vector<std::int64_t> calls;
  for (std::int64_t t = 200; t < 600; t += 10) calls.push_back(t);
  const std::vector<Ran> runs = drive(throttle, calls);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front(), (Ran{0, 200}));
  EXPECT_EQ(runs.back().request, static_cast<int>(calls.size()) - 1);  // the last request always runs
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_GT(runs[i].atMs - runs[i - 1].atMs, 100) << runs[i];
}

TEST_F(Timing, CancelledWorkNeverRunsAndAGoneThrottleStillRunsItsPendingWork) {
  int runs = 0;
  {
    auto throttle = std::make_unique<Throttle>("Throttle", 100, queue, clock);
    throttle->call([&] { ++runs; });
  }
  queue->advanceTo(1000);
  EXPECT_EQ(runs, 1);

  zq::platform::DispatchWorkItem item([&] { ++runs; });
  item.cancel();
  item.perform();
  EXPECT_EQ(runs, 1);
}

TEST(TimingThreads, ThrottleOnAWorkerQueueRecordsItsRunsWhileTheCallerKeepsCalling) {
  // The runs record their time on the queue's thread while the caller reads it for the next
  // call; a thread checker sees any unguarded access here.
  auto serial = zq::platform::DispatchQueue::serial("throttle-worker");
  Throttle throttle("Throttle", 0, serial);
  std::atomic<int> runs{0};
  const auto created = throttle.lastTime();
  for (int i = 0; i < 200; ++i) {
    throttle.call([&] { ++runs; });
    (void)throttle.lastTime();
  }
  // A run may still be waiting for its (zero) delay on the queue: wait for it, with a generous cap.
  for (int i = 0; i < 1000 && runs.load() == 0; ++i) {
    serial->sync([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(runs.load(), 1);
  EXPECT_GE(throttle.lastTime(), created);
}

}  // namespace
