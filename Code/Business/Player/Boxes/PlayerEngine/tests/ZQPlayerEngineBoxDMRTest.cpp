// The engine box's renderer role: one role in the process, held by the uuid that started it; a
// controller's medium plays in the window through its facade, its stop and states reach the
// window's listeners.
#include <gtest/gtest.h>

#include <algorithm>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "EngineBoxTestSupport.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

using Corvex::FakeCorvex;
using Entries = std::vector<std::string>;

namespace {

// The window's facade, replaying as the real one does without a casting renderer.
class ReplayingFacade : public ZQPlayerControlBoxInterface {
 public:
  explicit ReplayingFacade(EngineTestWindow& window) : window_(window) {}
  void replay(const std::string& path) override {
    replays.push_back(path);
    window_.engine()->playPath(path, true);
  }
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return false; }
  Entries replays;

 private:
  EngineTestWindow& window_;
};

Entries dmrEntries(const Entries& entries) {
  Entries out;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(out), [](const std::string& e) {
    return e.rfind("dmrUUID:", 0) == 0 || e.rfind("playStatus:", 0) == 0 || e == "volumeChange" ||
           e.rfind("willStop", 0) == 0 || e.rfind("didStop", 0) == 0;
  });
  return out;
}

// Waits until the engine of the window heard a call beginning with prefix.
bool engineHeard(EngineTestWindow& window, const std::string& prefix) {
  return settleUntil([&] {
    auto fake = window.fake();
    return fake && fake->called(prefix);
  });
}

class EngineRenderer : public ::testing::Test {
 protected:
  void TearDown() override {
    // The role is process-wide: leave it free for the next test.
    for (auto* w : {&a, &b}) w->box->stopDMR(ZQPlayerEngineBox::activeDMRUUID());
    settle();
  }
  EngineTestEnvironment environment;
  EngineTestWindow a;
  EngineTestWindow b;
};

}  // namespace

TEST_F(EngineRenderer, OneRoleInTheProcessHeldByItsUuid) {
  a.box->startDMR("Window A", "uuid-a");
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), "uuid-a");
  ASSERT_TRUE(engineHeard(a, "startDMR:Window A:uuid-a"));

  // Another uuid neither takes the role nor is heard of.
  b.box->startDMR("Window B", "uuid-b");
  b.box->stopDMR("uuid-b");
  settle();
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), "uuid-a");
  EXPECT_TRUE(dmrEntries(b.journal->entries).empty());
  EXPECT_FALSE(b.fake() && b.fake()->called("startDMR"));

  // The same uuid again starts the engine's role again.
  a.box->startDMR("Window A", "uuid-a");
  a.box->stopDMR("uuid-a");
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), "");
  ASSERT_TRUE(engineHeard(a, "stopDMR"));
  EXPECT_EQ(dmrEntries(a.journal->entries), (Entries{"dmrUUID:>uuid-a", "dmrUUID:uuid-a>uuid-a", "dmrUUID:uuid-a>"}));
  Entries roleCalls;
  for (const auto& call : a.fake()->calls()) {
    if (call.find("DMR") != std::string::npos) roleCalls.push_back(call);
  }
  EXPECT_EQ(roleCalls, (Entries{"startDMR:Window A:uuid-a", "startDMR:Window A:uuid-a", "stopDMR"}));

  b.box->startDMR("Window B", "uuid-b");
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), "uuid-b");
  ASSERT_TRUE(engineHeard(b, "startDMR:Window B:uuid-b"));

  // A stop with the empty uuid while nothing holds the role still reports and stops the engine.
  b.box->stopDMR("uuid-b");
  ASSERT_TRUE(engineHeard(b, "stopDMR"));
  b.fake()->clearCalls();
  b.journal->entries.clear();
  b.box->stopDMR("");
  EXPECT_TRUE(engineHeard(b, "stopDMR"));
  EXPECT_EQ(dmrEntries(b.journal->entries), (Entries{"dmrUUID:>"}));
}

TEST_F(EngineRenderer, OperationsNameTheRoleAfterTheWindowAndThePreference) {
  const std::string uuid = ZQPlayerEngineBox::rendererUUID(a.boxManager);
  EXPECT_EQ(uuid.rfind("dmr", 0), 0u);
  EXPECT_EQ(uuid.substr(uuid.size() - a.id.size()), a.id);
  EXPECT_NE(uuid, ZQPlayerEngineBox::rendererUUID(b.boxManager));

  environment.defaults().set("dlnaNameKey", zq::platform::DefaultsValue(std::string("Den <TV>")));
  a.engine()->startDMRWithPreferredName(a.boxManager);
  ASSERT_TRUE(engineHeard(a, "startDMR:Den <TV>:" + uuid));
  a.engine()->startDMRWithAppName(a.boxManager);
  ASSERT_TRUE(settleUntil([&] {
    const auto calls = a.fake()->calls();
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind("startDMR:", 0) == 0; }) == 2;
  }));
  EXPECT_FALSE(a.fake()->calls().back().find("Den <TV>") != std::string::npos);

  // A window that is gone stops nothing; its own window stops its role.
  std::weak_ptr<ZQPlayerBoxManager> gone;
  a.engine()->stopDMRForWindow(gone);
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), uuid);
  a.engine()->stopDMRForWindow(a.boxManager);
  EXPECT_EQ(ZQPlayerEngineBox::activeDMRUUID(), "");
}

TEST_F(EngineRenderer, AControllersMediumPlaysInTheWindowAndItsStopEndsIt) {
  auto facade = std::make_shared<ReplayingFacade>(a);
  ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, a.id);
  a.box->startDMR("Window A", "uuid-a");
  settle();
  const std::string uri = "http://192.168.1.9:8000/cast.mp4";

  // Text that is not an address is ignored; the same address twice plays twice.
  a.box->OnDMRPlay("not an address at all with spaces");
  a.box->OnDMRPlay(uri);
  ASSERT_TRUE(engineHeard(a, "play:" + uri));
  a.box->OnDMRPlay(uri);
  ASSERT_TRUE(settleUntil([&] {
    const auto calls = a.fake()->calls();
    return std::count(calls.begin(), calls.end(), "play:" + uri) == 2;
  }));
  EXPECT_EQ(facade->replays, (Entries{uri, uri}));
  EXPECT_EQ(a.box->mediaType(), ZQMediaType::DLNA);
  EXPECT_FALSE(a.box->shouldAddMediaToPlayList());

  struct Case {
    int64_t code;
    Entries heard;
  };
  for (const Case& c : {Case{0, {"playStatus:1"}}, Case{1, {"playStatus:0"}}, Case{2, {"playStatus:1"}},
                        Case{3, {"playStatus:0"}}, Case{4, {"volumeChange"}}, Case{5, {}}, Case{-1, {}}}) {
    a.journal->entries.clear();
    a.box->OnDMRStatus(c.code);
    settle();
    EXPECT_EQ(dmrEntries(a.journal->entries), c.heard) << c.code;
  }

  a.fake()->clearCalls();
  a.journal->entries.clear();
  a.box->OnDMRStop();
  ASSERT_TRUE(engineHeard(a, "stop"));
  const auto calls = a.fake()->calls();
  const auto stopped = std::find(calls.begin(), calls.end(), "setDMRStoped");
  ASSERT_NE(stopped, calls.end());
  EXPECT_NE(std::find(stopped, calls.end(), "stop"), calls.end());
  EXPECT_EQ(dmrEntries(a.journal->entries), (Entries{"willStop:0", "didStop:0"}));
  EXPECT_EQ(a.box->mediaType(), std::nullopt);

  // A stop from the controller leaves a local source alone.
  const std::string local = makeMediaFile("local.mp4");
  a.engine()->playPath(local, true);
  settle();
  a.fake()->clearCalls();
  a.box->OnDMRStop();
  settle();
  EXPECT_FALSE(a.fake()->called("stop"));
  EXPECT_EQ(a.box->mediaType(), ZQMediaType::File);
}
