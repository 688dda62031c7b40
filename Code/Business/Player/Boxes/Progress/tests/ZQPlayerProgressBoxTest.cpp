// The seek pipeline: where a seek lands, how rapid seeks coalesce, how the seeking marks and the
// paused picture are handled and when completions run, on the real bus and main queue.
#include <gtest/gtest.h>

#include <functional>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "ProgressTestSupport.h"

namespace {

using namespace std::chrono_literals;

std::string seekText(int64_t ms, std::optional<bool> accurate) {
  return "seek:" + std::to_string(ms) + ":" + (accurate ? std::to_string(*accurate) : "none");
}

TEST(ProgressSeek, TargetsLandInsideTheMediumAndAreAnnouncedAsAsked) {
  struct Case {
    const char* name;
    int64_t duration;
    int64_t target;
    std::optional<bool> accurate;
    int64_t sent;
  };
  const std::vector<Case> cases = {
      {"inside", 60000, 30000, true, 30000},
      {"beyond the end", 60000, 65000, false, 59000},
      {"in the last second", 60000, 59500, std::nullopt, 59000},
      {"before the start", 60000, -500, true, 0},
      {"medium without a duration", 0, 5000, true, 0},
      {"medium shorter than a second", 500, 300, true, 0},
  };
  for (const auto& c : cases) {
    ProgressWindow w;
    w.engine->engine->setDuration(c.duration);
    w.box->seek(c.target, c.accurate, nullptr);
    EXPECT_EQ(w.seeks(), std::vector<std::string>{seekText(c.sent, c.accurate)}) << c.name;
    // The bar and the next key step work from the position asked for.
    EXPECT_EQ(w.listener->targets, std::vector<int64_t>{c.target}) << c.name;
    EXPECT_EQ(w.box->toPlaybackTime(), c.target) << c.name;
  }
}

TEST(ProgressSeek, TheCompletionRunsOnceTheSeekingMarksAreCleared) {
  for (const bool playing : {true, false}) {
    ProgressWindow w;
    w.engine->playing = playing;
    std::optional<bool> seekingAtCompletion;
    int runs = 0;
    w.box->seek(20000, std::nullopt, [&] {
      ++runs;
      seekingAtCompletion = w.engine->seeking;
    });
    EXPECT_TRUE(w.engine->seeking) << playing;
    ASSERT_TRUE(spinUntil([&] { return runs > 0; })) << playing;
    EXPECT_EQ(seekingAtCompletion, false) << playing;
    runMainQueueFor(100ms);
    EXPECT_EQ(runs, 1) << playing;
    // One seek is still marked when its picture is refreshed, so a paused medium stays paused.
    EXPECT_EQ(w.engine->callsStartingWith("playing:"), std::vector<std::string>{}) << playing;
    EXPECT_EQ(w.engine->playing, playing);
  }
}

TEST(ProgressSeek, ThePausedPictureIsRedrawnOnlyWhenNothingElseDrawsIt) {
  struct Case {
    const char* name;
    bool playing;
    bool seeking;
    std::vector<std::string> journal;  // what the engine box hears, with the step's turn
  };
  const std::vector<Case> cases = {
      {"paused and no longer marked", false, false, {"playing:1", "playing:0", "step"}},
      {"playing", true, false, {"step"}},
      {"paused but still marked", false, true, {"step"}},
  };
  for (const auto& c : cases) {
    ProgressWindow w;
    w.engine->playing = c.playing;
    w.engine->seeking = c.seeking;
    w.box->refreshPausedFrame([&] { w.engine->calls.push_back("step"); });
    ASSERT_TRUE(spinUntil([&] { return !w.engine->callsStartingWith("step").empty(); })) << c.name;
    EXPECT_EQ(w.engine->calls, c.journal) << c.name;
    EXPECT_EQ(w.engine->playing, c.playing) << c.name;
  }
}

TEST(ProgressSeek, SeeksInQuickSuccessionShareOneClearingAndKeepEveryCompletion) {
  ProgressWindow w;
  std::vector<std::string> done;
  w.box->seek(10000, true, [&] { done.push_back("first:" + std::to_string(w.engine->seeking)); });
  w.box->seek(20000, true, [&] { done.push_back("second:" + std::to_string(w.engine->seeking)); });
  ASSERT_TRUE(spinUntil([&] { return done.size() == 2; }));
  runMainQueueFor(100ms);
  EXPECT_EQ(done, (std::vector<std::string>{"first:0", "second:0"}));
  EXPECT_EQ(w.seeks(), (std::vector<std::string>{"seek:10000:1", "seek:20000:1"}));
  EXPECT_EQ(w.engine->callsStartingWith("seeking:"), (std::vector<std::string>{"seeking:1", "seeking:1", "seeking:0"}));
}

TEST(ProgressLiveSeek, RapidRequestsCoalesceToTheLatest) {
  struct Case {
    const char* name;
    std::optional<ZQMediaType> type;
    std::vector<std::string> landed;
  };
  const std::vector<Case> cases = {
      // After a quiet spell the first goes at once; the burst after it lands once, at its end.
      {"file", ZQMediaType::File, {"seek:1000:0", "seek:3000:0"}},
      {"nothing reported yet", std::nullopt, {"seek:1000:0", "seek:3000:0"}},
      // A torrent waits until the requests rest.
      {"torrent", ZQMediaType::Torrent, {"seek:3000:0"}},
  };
  for (const auto& c : cases) {
    ProgressWindow w;
    w.engine->type = c.type;
    w.letThrottleRest();
    w.box->performSeek(1000, false, nullptr);
    runMainQueueFor(10ms);
    w.box->performSeek(2000, false, nullptr);
    w.box->performSeek(3000, false, nullptr);
    ASSERT_TRUE(spinUntil([&] { return w.seeks().size() == c.landed.size() && w.seeks().back() == "seek:3000:0"; }))
        << c.name;
    runMainQueueFor(200ms);
    EXPECT_EQ(w.seeks(), c.landed) << c.name;
    std::vector<int64_t> announced;
    for (const auto& seek : c.landed) announced.push_back(std::stoll(seek.substr(5)));
    EXPECT_EQ(w.listener->targets, announced) << c.name;
  }
}

TEST(ProgressLiveSeek, AFinalSeekReplacesTheLiveSeekStillWaiting) {
  for (const auto type : {ZQMediaType::File, ZQMediaType::Torrent}) {
    ProgressWindow w;
    w.engine->type = type;
    std::vector<std::string> done;
    w.box->performSeek(5000, true, [&] { done.push_back("live"); });
    w.box->seek(7000, true, [&] { done.push_back("final"); });
    ASSERT_TRUE(spinUntil([&] { return done.size() == 2; }));
    runMainQueueFor(200ms);
    EXPECT_EQ(w.seeks(), std::vector<std::string>{"seek:7000:1"});
    // The replaced request's caller still hears that seeking has settled (a key seek puts the
    // sound back from it).
    EXPECT_EQ(done, (std::vector<std::string>{"live", "final"}));
  }
}

TEST(ProgressSeek, ProgressReportsMoveThePositionExceptWhileASeekSettles) {
  ProgressWindow w;
  w.report(10000);
  EXPECT_EQ(w.box->toPlaybackTime(), 10000);
  w.box->seek(30000, true, nullptr);
  w.report(12000);  // from before the seek landed
  EXPECT_EQ(w.box->toPlaybackTime(), 30000);
  ASSERT_TRUE(spinUntil([&] { return !w.engine->seeking; }));
  w.report(31000);
  EXPECT_EQ(w.box->toPlaybackTime(), 31000);
}

TEST(ProgressSeek, AWindowWithoutAFacadeOnlyAnnounces) {
  controlTestApp();
  ControlTestWindow window;
  auto engine = window.addEngine();
  engine->running = true;
  auto listener = std::make_shared<SeekListener>();
  ZQDelegateManager::registerListener<ZQPlayerProgressBoxEvent>(listener, window.id);
  auto box = window.make<ZQPlayerProgressBox>();
  bool completed = false;
  box->seek(4000, true, [&] { completed = true; });
  EXPECT_FALSE(box->seekForward(nullptr));
  bool consumed = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& l) { consumed = l.virtualKeyDownWithFlagKeyCode({124}) || consumed; });
  EXPECT_FALSE(consumed);
  runMainQueueFor(150ms);
  EXPECT_EQ(listener->targets, std::vector<int64_t>{4000});
  EXPECT_EQ(engine->calls, std::vector<std::string>{});
  EXPECT_FALSE(completed);

  // A box whose window is gone does nothing at all.
  auto orphan = std::make_shared<ZQPlayerProgressBox>();
  orphan->init({{"id", window.id}});
  orphan->seek(5000, true, [&] { completed = true; });
  runMainQueueFor(100ms);
  EXPECT_EQ(listener->targets, std::vector<int64_t>{4000});
  EXPECT_FALSE(completed);
}

}  // namespace
