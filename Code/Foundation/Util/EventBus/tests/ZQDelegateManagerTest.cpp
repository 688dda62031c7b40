#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

struct PingEvent {
  static constexpr const char* key = "PingEvent";
  virtual ~PingEvent() = default;
  virtual void onPing(int) {}
  virtual void onOther() {}
};

struct CounterInterface {
  static constexpr const char* key = "CounterInterface";
  virtual ~CounterInterface() = default;
  virtual int count() const = 0;
};

// One object implementing two protocols: each protocol view has its own address.
struct Box : PingEvent, CounterInterface {
  std::vector<int> pings;
  int others = 0;
  void onPing(int v) override { pings.push_back(v); }
  void onOther() override { ++others; }
  int count() const override { return static_cast<int>(pings.size()); }
};

struct SilentListener : PingEvent {};  // overrides nothing

struct AppEvent : PingEvent {
  static constexpr const char* key = "ZQPlayerAppEvent";
};
struct EngineEvent : PingEvent {
  static constexpr const char* key = "ZQPlayerEngineBoxEvent";
};
struct BoxProtocol : PingEvent {
  static constexpr const char* key = "ZQPlayerBoxProtocol";
};

bool hasKey(const std::string& k) {
  auto all = ZQDelegateManager::keys();
  return std::find(all.begin(), all.end(), k) != all.end();
}

TEST(EventBus, KeysAreProtocolNameWithOptionalId) {
  EXPECT_EQ(ZQDelegateManager::key("ZQPlayerEngineBoxEvent"), "ZQPlayerEngineBoxEvent");
  EXPECT_EQ(ZQDelegateManager::key("ZQPlayerEngineBoxEvent", std::string("123456789")),
            "ZQPlayerEngineBoxEvent/123456789");
}

TEST(EventBus, SameObjectTwiceIsOneEntryAndTwoKeysHoldItTwice) {
  auto box = std::make_shared<Box>();
  ZQDelegateManager::registerListener<PingEvent>(box, std::string("dup"));
  ZQDelegateManager::registerListener<PingEvent>(box, std::string("dup"));
  ZQDelegateManager::registerListener<PingEvent>(box, std::string("dup2"));
  ZQDelegateManager::notify<PingEvent>(std::string("dup"), [](PingEvent& l) { l.onPing(1); });
  ZQDelegateManager::notify<PingEvent>(std::string("dup2"), [](PingEvent& l) { l.onPing(2); });
  EXPECT_EQ(box->pings, (std::vector<int>{1, 2}));
  EXPECT_EQ(ZQDelegateManager::delegates<PingEvent>(std::string("dup"))->size(), 1u);
}

TEST(EventBus, RoleViewOfAMultiProtocolObjectIsTheRightSubobject) {
  auto box = std::make_shared<Box>();
  ZQDelegateManager::registerListener<PingEvent>(box, std::string("multi"));
  ZQDelegateManager::registerListener<CounterInterface>(box, std::string("multi"));
  ZQDelegateManager::notify<PingEvent>(std::string("multi"), [](PingEvent& l) { l.onPing(7); });
  auto counter = ZQDelegateManager::first<CounterInterface>(std::string("multi"));
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->count(), 1);
  EXPECT_EQ(counter.get(), static_cast<CounterInterface*>(box.get()));
}

TEST(EventBus, FreedListenerLeavesWithoutUnregistering) {
  auto keep = std::make_shared<Box>();
  {
    auto gone = std::make_shared<Box>();
    ZQDelegateManager::registerListener<PingEvent>(gone, std::string("freed"));
    ZQDelegateManager::registerListener<PingEvent>(keep, std::string("freed"));
  }
  auto live = ZQDelegateManager::delegates<PingEvent>(std::string("freed"));
  ASSERT_TRUE(live);
  ASSERT_EQ(live->size(), 1u);
  EXPECT_EQ(live->front().get(), static_cast<PingEvent*>(keep.get()));
}

TEST(EventBus, IdAndBareNameDoNotSeeEachOther) {
  auto global = std::make_shared<Box>();
  auto windowed = std::make_shared<Box>();
  ZQDelegateManager::registerListener<CounterInterface>(global);
  ZQDelegateManager::registerListener<CounterInterface>(windowed, std::string("77"));
  auto g = ZQDelegateManager::delegates<CounterInterface>();
  auto w = ZQDelegateManager::delegates<CounterInterface>(std::string("77"));
  ASSERT_EQ(g->size(), 1u);
  ASSERT_EQ(w->size(), 1u);
  EXPECT_EQ(g->front().get(), static_cast<CounterInterface*>(global.get()));
  EXPECT_EQ(w->front().get(), static_cast<CounterInterface*>(windowed.get()));
}

TEST(EventBus, UnregisterAllRemovesOnlyKeysEndingInThatId) {
  auto box = std::make_shared<Box>();
  auto app = std::make_shared<AppEvent>();
  auto engine = std::make_shared<EngineEvent>();
  auto boxp = std::make_shared<BoxProtocol>();
  ZQDelegateManager::registerListener<AppEvent>(app);
  for (const char* id : {"12", "112", "123"}) ZQDelegateManager::registerListener<EngineEvent>(engine, std::string(id));
  ZQDelegateManager::registerListener<BoxProtocol>(boxp, std::string("12"));

  ZQDelegateManager::sync([] { ZQDelegateManager::unregisterAll("12"); });

  EXPECT_FALSE(hasKey("ZQPlayerEngineBoxEvent/12"));
  EXPECT_FALSE(hasKey("ZQPlayerBoxProtocol/12"));
  EXPECT_TRUE(hasKey("ZQPlayerEngineBoxEvent/112"));
  EXPECT_TRUE(hasKey("ZQPlayerEngineBoxEvent/123"));
  EXPECT_TRUE(hasKey("ZQPlayerAppEvent"));
  EXPECT_TRUE(ZQDelegateManager::delegates<EngineEvent>(std::string("12"))->empty());
  EXPECT_EQ(ZQDelegateManager::delegates<EngineEvent>(std::string("112"))->size(), 1u);
}

TEST(EventBus, ListenerMayRegisterDuringDeliveryAndNewcomerWaitsForNextOne) {
  struct Registrar : PingEvent {
    std::shared_ptr<Box> newcomer = std::make_shared<Box>();
    int calls = 0;
    void onPing(int) override {
      ++calls;
      // Registering from inside a delivery must not block on the bus lock.
      ZQDelegateManager::registerListener<PingEvent>(newcomer, std::string("reentrant"));
      auto seen = ZQDelegateManager::delegates<PingEvent>(std::string("reentrant"));
      EXPECT_EQ(seen->size(), 2u);
    }
  };
  auto registrar = std::make_shared<Registrar>();
  ZQDelegateManager::registerListener<PingEvent>(registrar, std::string("reentrant"));
  ZQDelegateManager::notify<PingEvent>(std::string("reentrant"), [](PingEvent& l) { l.onPing(1); });
  EXPECT_EQ(registrar->calls, 1);
  EXPECT_TRUE(registrar->newcomer->pings.empty());
  ZQDelegateManager::notify<PingEvent>(std::string("reentrant"), [](PingEvent& l) { l.onPing(2); });
  EXPECT_EQ(registrar->newcomer->pings, (std::vector<int>{2}));
}

TEST(EventBus, DeliveryFollowsRegistrationOrderAndSkipsMissingMethods) {
  std::vector<std::shared_ptr<Box>> boxes;
  auto silent = std::make_shared<SilentListener>();
  for (int i = 0; i < 5; ++i) {
    boxes.push_back(std::make_shared<Box>());
    ZQDelegateManager::registerListener<PingEvent>(boxes.back(), std::string("order"));
    if (i == 2) ZQDelegateManager::registerListener<PingEvent>(silent, std::string("order"));
  }
  std::vector<PingEvent*> visited;
  ZQDelegateManager::notify<PingEvent>(std::string("order"), [&](PingEvent& l) {
    visited.push_back(&l);
    l.onOther();
  });
  ASSERT_EQ(visited.size(), 6u);
  EXPECT_EQ(visited[3], static_cast<PingEvent*>(silent.get()));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(visited[i < 3 ? i : i + 1], static_cast<PingEvent*>(boxes[i].get()));
    EXPECT_EQ(boxes[i]->others, 1);
  }
}

TEST(EventBus, SnapshotKeepsListenerAliveUntilItsTurn) {
  struct Dropper : PingEvent {
    std::shared_ptr<Box>* victim = nullptr;
    void onPing(int) override { victim->reset(); }  // the other listener's last outside owner
  };
  auto dropper = std::make_shared<Dropper>();
  auto victim = std::make_shared<Box>();
  std::weak_ptr<Box> watch = victim;
  dropper->victim = &victim;
  ZQDelegateManager::registerListener<PingEvent>(dropper, std::string("alive"));
  ZQDelegateManager::registerListener<PingEvent>(victim, std::string("alive"));
  int reached = 0;
  ZQDelegateManager::notify<PingEvent>(std::string("alive"), [&](PingEvent& l) {
    l.onPing(0);
    ++reached;
  });
  EXPECT_EQ(reached, 2);
  EXPECT_TRUE(watch.expired());  // freed once the delivery released its snapshot
}

TEST(EventBus, ConcurrentRegistrationLookupAndDeliveryStayConsistent) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  std::vector<std::shared_ptr<Box>> keepers(kThreads * kPerThread);
  std::atomic<int> delivered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto box = std::make_shared<Box>();
        keepers[t * kPerThread + i] = box;
        ZQDelegateManager::registerListener<PingEvent>(box, std::string("stress"));
        ZQDelegateManager::registerListener<PingEvent>(std::make_shared<Box>(), std::string("stress"));  // dies at once
        ZQDelegateManager::notify<PingEvent>(std::string("stress"), [&](PingEvent&) { delivered++; });
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(ZQDelegateManager::delegates<PingEvent>(std::string("stress"))->size(), keepers.size());
  EXPECT_GE(delivered.load(), kThreads * kPerThread);
}

}  // namespace
