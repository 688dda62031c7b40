// Dispatch queues: ordering, threads, delayed and cancelled work, sync, the main loop, once().
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"

using namespace std::chrono_literals;
using zq::platform::DispatchQueue;
using zq::platform::DispatchWorkItem;

namespace {

// A flag that another thread raises; waiting has a generous limit so a fault fails, not hangs.
class Signal {
 public:
  void raise() {
    // Notified under the lock, so the waiter cannot destroy the signal before notify returns.
    std::lock_guard lock(mutex_);
    raised_ = true;
    cv_.notify_all();
  }
  bool wait(std::chrono::seconds limit = 20s) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool raised_ = false;
};

// Records the order in which blocks ran, from any thread.
struct Recorder {
  std::mutex mutex;
  std::vector<int> order;
  void add(int v) {
    std::lock_guard lock(mutex);
    order.push_back(v);
  }
  std::vector<int> get() {
    std::lock_guard lock(mutex);
    return order;
  }
};

}  // namespace

TEST(SerialQueue, RunsBlocksInPostOrderOnOneThreadThatIsCurrent) {
  auto queue = DispatchQueue::serial("test.fifo");
  EXPECT_EQ(queue->label(), "test.fifo");
  EXPECT_FALSE(queue->isCurrent());
  Recorder recorder;
  std::mutex idsMutex;
  std::vector<std::thread::id> ids;
  std::atomic<bool> alwaysCurrent{true};
  for (int i = 0; i < 2000; ++i) {
    queue->async([&, i] {
      recorder.add(i);
      if (!queue->isCurrent()) alwaysCurrent = false;
      std::lock_guard lock(idsMutex);
      ids.push_back(std::this_thread::get_id());
    });
  }
  queue->sync([] {});
  auto order = recorder.get();
  ASSERT_EQ(order.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(order[i], i);
  EXPECT_TRUE(alwaysCurrent);
  for (auto id : ids) EXPECT_EQ(id, ids.front());
  EXPECT_NE(ids.front(), std::this_thread::get_id());
}

TEST(SerialQueue, SyncFromItsOwnThreadRunsInlineAndRethrows) {
  auto queue = DispatchQueue::serial("test.sync");
  std::vector<int> steps;
  queue->sync([&] {
    steps.push_back(1);
    queue->sync([&] { steps.push_back(2); });
    steps.push_back(3);
  });
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(queue->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
  // The queue still works after a block threw inside sync.
  bool ran = false;
  queue->sync([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(SerialQueue, DelayedBlocksRunInDueOrderInterleavedWithImmediateOnes) {
  auto queue = DispatchQueue::serial("test.after");
  Recorder recorder;
  Signal done;
  // Posted in reverse of their due order; equal delays keep their post order.
  queue->asyncAfter(300ms, [&] { recorder.add(4); done.raise(); });
  queue->asyncAfter(200ms, [&] { recorder.add(2); });
  queue->asyncAfter(200ms, [&] { recorder.add(3); });
  queue->asyncAfter(100ms, [&] { recorder.add(1); });
  queue->async([&] { recorder.add(0); });
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(recorder.get(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SerialQueue, CancelledWorkItemNeverRunsAndRunningItemIsOnlyMarked) {
  auto queue = DispatchQueue::serial("test.items");
  std::atomic<int> ran{0};
  auto delayed = std::make_shared<DispatchWorkItem>([&] { ++ran; });
  queue->asyncAfter(100ms, delayed);
  delayed->cancel();
  auto queued = std::make_shared<DispatchWorkItem>([&] { ++ran; });
  Signal gate;
  queue->async([&] { gate.wait(); });  // holds the queue so the next item is still queued
  queue->async(queued);
  queued->cancel();
  gate.raise();

  Signal inside, proceed;
  std::shared_ptr<DispatchWorkItem> running;
  bool sawCancelled = false;
  running = std::make_shared<DispatchWorkItem>([&] {
    inside.raise();
    proceed.wait();
    sawCancelled = running->isCancelled();
  });
  queue->async(running);
  ASSERT_TRUE(inside.wait());
  running->cancel();
  proceed.raise();

  Signal after;
  queue->asyncAfter(200ms, [&] { after.raise(); });
  ASSERT_TRUE(after.wait());
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(delayed->isCancelled());
  EXPECT_TRUE(sawCancelled);
}

namespace {
// Raises its signal when the thread that created it ends.
struct ThreadEndProbe {
  Signal* signal = nullptr;
  ~ThreadEndProbe() {
    if (signal) signal->raise();
  }
};
thread_local ThreadEndProbe tProbe;
}  // namespace

TEST(SerialQueue, ThreadFinishesQueuedWorkAndEndsAfterLastReferenceDrops) {
  struct Case {
    const char* name;
    bool dropInsideOwnBlock;
  };
  for (const Case c : {Case{"dropped by the poster", false}, Case{"dropped by its own block", true}}) {
    SCOPED_TRACE(c.name);
    Signal threadEnded;
    std::atomic<int> ran{0};
    Signal gate;
    {
      auto queue = DispatchQueue::serial("test.lifetime");
      queue->async([&] { tProbe.signal = &threadEnded; });
      queue->async([&] { gate.wait(); });
      for (int i = 0; i < 100; ++i) queue->async([&] { ++ran; });
      queue->asyncAfter(50ms, [&] { ++ran; });
      if (c.dropInsideOwnBlock) {
        // The block holds the last reference, so the queue's destructor runs on its own thread.
        queue->async([&ran, keep = queue] { ++ran; });
      }
      gate.raise();
    }
    ASSERT_TRUE(threadEnded.wait());
    EXPECT_EQ(ran.load(), c.dropInsideOwnBlock ? 102 : 101);
  }
}

TEST(GlobalQueue, RunsAsManyBlocksAtOnceAsThereAreProcessors) {
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  std::mutex mutex;
  std::condition_variable cv;
  unsigned arrived = 0;
  std::atomic<unsigned> completed{0};
  Signal all;
  for (unsigned i = 0; i < n; ++i) {
    DispatchQueue::global()->async([&] {
      std::unique_lock lock(mutex);
      ++arrived;
      cv.notify_all();
      // Only passes if all n blocks run at the same time.
      if (cv.wait_for(lock, 20s, [&] { return arrived == n; })) {
        if (++completed == n) all.raise();
      }
    });
  }
  ASSERT_TRUE(all.wait(30s));
  bool current = false;
  DispatchQueue::global()->sync([&] { current = DispatchQueue::global()->isCurrent(); });
  EXPECT_TRUE(current);
  EXPECT_FALSE(DispatchQueue::global()->isCurrent());
}

TEST(MainQueue, BlocksPostedBeforeTheApplicationRunInOrderOnItsLoop) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  Recorder recorder;
  auto main = DispatchQueue::main();
  EXPECT_TRUE(main->isCurrent());
  main->async([&] { recorder.add(1); });
  main->async([&] { recorder.add(2); });
  int argc = 1;
  char arg0[] = "test";
  char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  std::thread::id mainId = std::this_thread::get_id();
  bool onMain = true;
  main->async([&] {
    recorder.add(3);
    onMain = onMain && std::this_thread::get_id() == mainId;
  });

  // Another thread: async, delayed and sync blocks all land on the main thread.
  std::thread other([&] {
    EXPECT_FALSE(main->isCurrent());
    main->sync([&] {
      recorder.add(4);
      onMain = onMain && std::this_thread::get_id() == mainId;
    });
    main->async([&] { recorder.add(5); });
    // Posted last: a delay counted from before the other two would let a slow thread post 5 after it ran.
    main->asyncAfter(50ms, [&] {
      recorder.add(6);
      onMain = onMain && main->isCurrent();
      QCoreApplication::quit();
    });
  });
  QTimer::singleShot(30s, &app, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(app.exec(), 0);
  other.join();
  EXPECT_EQ(recorder.get(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(onMain);

  // On the main thread sync runs inline, loop or not.
  bool inlineRan = false;
  main->sync([&] { inlineRan = true; });
  EXPECT_TRUE(inlineRan);
}

TEST(Once, EqualTokensRunOnceAcrossThreadsAndNestedTokensDoNotDeadlock) {
  std::atomic<int> outer{0}, inner{0}, repeated{0};
  // Tokens are process-wide; fresh ones keep the test repeatable.
  static int run = 0;
  const std::string outerToken = "test.outer." + std::to_string(++run);
  const std::string innerToken = "test.inner." + std::to_string(run);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      DispatchQueue::once(outerToken, [&] {
        ++outer;
        DispatchQueue::once(innerToken, [&] { ++inner; });
        DispatchQueue::once(outerToken, [&] { ++repeated; });
      });
      DispatchQueue::once(innerToken, [&] { ++inner; });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(outer.load(), 1);
  EXPECT_EQ(inner.load(), 1);
  EXPECT_EQ(repeated.load(), 0);
}
