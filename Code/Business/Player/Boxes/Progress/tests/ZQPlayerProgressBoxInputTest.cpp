// The arrow keys and horizontal swipes of a player window, sent through the window's input on the
// real bus.
#include <gtest/gtest.h>

#include <functional>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "ProgressTestSupport.h"

namespace {

using namespace std::chrono_literals;
using Keys = ZQPlayerHardwareEvent::KeyCodes;

TEST(ProgressKeys, ArrowKeysStepThroughTheMedium) {
  struct Case {
    const char* name;
    Keys keys;
    int64_t duration;
    int64_t position;
    int64_t stepSeconds;
    std::optional<ZQMediaType> type;
    bool running;
    bool consumed;
    std::vector<std::string> seeks;
  };
  const std::vector<Case> cases = {
      {"right", {124}, 600000, 10000, 5, ZQMediaType::File, true, true, {"seek:15000:1"}},
      {"left", {123}, 600000, 30000, 10, ZQMediaType::File, true, true, {"seek:20000:1"}},
      {"right past the end stops a second before it", {124}, 60000, 57000, 5, ZQMediaType::File, true, true,
       {"seek:59000:1"}},
      {"right in the last second", {124}, 60000, 59500, 5, ZQMediaType::File, true, false, {}},
      {"left near the start goes to 0", {123}, 600000, 3000, 5, ZQMediaType::File, true, true, {"seek:0:1"}},
      {"a step of 0 is held to the least offered, 5 s", {124}, 600000, 10000, 0, ZQMediaType::File, true, true,
       {"seek:15000:1"}},
      {"so is a negative step", {124}, 600000, 10000, -5, ZQMediaType::File, true, true, {"seek:15000:1"}},
      {"a step past the most offered is 30 s", {124}, 600000, 10000, 100000, ZQMediaType::File, true, true,
       {"seek:40000:1"}},
      {"torrent", {124}, 600000, 10000, 5, ZQMediaType::Torrent, true, true, {"seek:15000:1"}},
      {"nothing reported yet", {123}, 600000, 10000, 5, std::nullopt, true, true, {"seek:5000:1"}},
      {"command + right is another key", {55, 124}, 600000, 10000, 5, ZQMediaType::File, true, false, {}},
      {"shift + left is another key", {56, 123}, 600000, 10000, 5, ZQMediaType::File, true, false, {}},
      {"live", {124}, 600000, 10000, 5, ZQMediaType::Live, true, false, {}},
      {"nothing open", {124}, 600000, 10000, 5, ZQMediaType::File, false, false, {}},
  };
  for (const auto& c : cases) {
    ProgressWindow w;
    setPreference(ZQPlayerProgressBox::kSeekDurationKey, c.stepSeconds);
    w.engine->engine->setDuration(c.duration);
    w.engine->type = c.type;
    w.engine->running = c.running;
    w.report(c.position);
    w.letThrottleRest();
    EXPECT_EQ(w.press(c.keys), c.consumed) << c.name;
    if (!c.seeks.empty()) {
      ASSERT_TRUE(spinUntil([&] { return !w.seeks().empty(); })) << c.name;
    }
    runMainQueueFor(150ms);
    EXPECT_EQ(w.seeks(), c.seeks) << c.name;
  }
  setPreference(ZQPlayerProgressBox::kSeekDurationKey, 5);
}

TEST(ProgressKeys, HeldKeysSeekAtTheThrottlesPace) {
  ProgressWindow w;
  setPreference(ZQPlayerProgressBox::kSeekDurationKey, 5);
  w.engine->engine->setDuration(600000);
  w.report(10000);
  w.letThrottleRest();
  EXPECT_TRUE(w.press({124}));
  ASSERT_TRUE(spinUntil([&] { return w.seeks().size() == 1; }));
  // Repeats within the interval replace each other and go on from the last applied target.
  EXPECT_TRUE(w.press({124}));
  EXPECT_TRUE(w.press({124}));
  ASSERT_TRUE(spinUntil([&] { return w.seeks().size() == 2; }));
  runMainQueueFor(150ms);
  EXPECT_EQ(w.seeks(), (std::vector<std::string>{"seek:15000:1", "seek:20000:1"}));
  EXPECT_EQ(w.box->toPlaybackTime(), 20000);
}

// One step of a gesture test.
using Step = std::function<void(ProgressWindow&)>;
Step began(int dx) {
  return [dx](ProgressWindow& w) { w.swipe(Qt::ScrollBegin, dx); };
}
Step moved(int dx) {
  return [dx](ProgressWindow& w) { w.swipe(Qt::ScrollUpdate, dx); };
}
Step movedByAngle(int angle) {
  return [angle](ProgressWindow& w) { w.swipeAngle(Qt::ScrollUpdate, angle); };
}
Step ended(int dx) {
  return [dx](ProgressWindow& w) { w.swipe(Qt::ScrollEnd, dx); };
}
Step reported(int64_t ms) {
  return [ms](ProgressWindow& w) { w.report(ms); };
}

constexpr int64_t kTwoHours = 7200000;

TEST(ProgressSwipe, HorizontalSwipesSeekAndPutThePauseStateBack) {
  struct Case {
    const char* name;
    int64_t duration;
    int64_t position;
    bool playing;
    std::optional<ZQMediaType> type;
    std::vector<Step> steps;
    std::vector<std::string> seeks;
    std::vector<std::string> pauses;  // the engine box's own pause and resume
    std::vector<int64_t> announced;
  };
  const std::vector<Case> cases = {
      // 10 points are one unit: a six-hundredth of two hours is 12 s.
      {"two hours, begun while playing", kTwoHours, 100000, true, ZQMediaType::File,
       {began(10), moved(10), ended(0)},
       {"seek:112000:0", "seek:112000:none"}, {"pause:1", "pause:0"}, {112000, 112000}},
      {"two hours, begun while paused", kTwoHours, 100000, false, ZQMediaType::File,
       {began(10), moved(-20), ended(0)},
       {"seek:76000:0", "seek:76000:none"}, {}, {76000, 76000}},
      {"a tiny movement still moves a second", kTwoHours, 100000, true, ZQMediaType::File,
       {began(1), movedByAngle(4), movedByAngle(-4), ended(0)},
       {"seek:101000:0", "seek:100000:0", "seek:100000:none"}, {"pause:1", "pause:0"}, {101000, 100000, 100000}},
      {"a minute moves 50 ms per whole unit", 60000, 20000, true, ZQMediaType::File,
       {began(10), moved(25), moved(9), ended(0)},
       {"seek:20100:0", "seek:20100:0", "seek:20100:none"}, {"pause:1", "pause:0"}, {20100, 20100, 20100}},
      {"towards before the start", kTwoHours, 5000, true, ZQMediaType::File,
       {began(-10), moved(-10), ended(-10)},
       {}, {"pause:1", "pause:0"}, {}},
      {"into the last second", kTwoHours, kTwoHours - 5000, false, ZQMediaType::File,
       {began(10), moved(10), ended(10)},
       {}, {}, {}},
      // A torrent only shows where the gesture goes, whatever the engine reports meanwhile.
      {"torrent", kTwoHours, 100000, true, ZQMediaType::Torrent,
       {began(10), moved(10), reported(101000), moved(10), ended(0)},
       {"seek:124000:none"}, {"pause:1", "pause:0"}, {112000, 124000, 124000}},
  };
  for (const auto& c : cases) {
    ProgressWindow w;
    w.engine->engine->setDuration(c.duration);
    w.engine->type = c.type;
    w.engine->playing = c.playing;
    w.report(c.position);
    for (const auto& step : c.steps) step(w);
    if (!c.pauses.empty()) {
      ASSERT_TRUE(spinUntil([&] { return w.engine->callsStartingWith("pause:") == c.pauses; })) << c.name;
    }
    runMainQueueFor(150ms);
    EXPECT_EQ(w.seeks(), c.seeks) << c.name;
    EXPECT_EQ(w.engine->callsStartingWith("pause:"), c.pauses) << c.name;
    EXPECT_EQ(w.listener->targets, c.announced) << c.name;
    EXPECT_EQ(w.engine->playing, c.playing) << c.name;
    EXPECT_FALSE(w.box->isPauseBeforeSeek().has_value()) << c.name;
  }
}

TEST(ProgressSwipe, OnlyHorizontalGesturesOfAnOpenMediumSeek) {
  struct Case {
    const char* name;
    long direction;
    bool running;
  };
  const std::vector<Case> cases = {{"vertical", 1, true}, {"no direction", -1, true}, {"nothing open", 0, false}};
  for (const auto& c : cases) {
    ProgressWindow w;
    w.engine->engine->setDuration(kTwoHours);
    w.engine->running = c.running;
    w.engine->playing = true;
    w.report(100000);
    for (const auto phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollEnd}) w.swipe(phase, 10, c.direction);
    runMainQueueFor(100ms);
    EXPECT_EQ(w.engine->calls, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(w.listener->targets, std::vector<int64_t>{}) << c.name;
  }
}

TEST(ProgressSwipe, AMediumStoppedDuringTheGestureIsNotResumed) {
  ProgressWindow w;
  w.engine->engine->setDuration(kTwoHours);
  w.engine->playing = true;
  w.report(100000);
  w.swipe(Qt::ScrollBegin, 10);
  w.engine->running = false;
  w.swipe(Qt::ScrollEnd, 0);
  runMainQueueFor(100ms);
  EXPECT_EQ(w.engine->callsStartingWith("pause:"), std::vector<std::string>{"pause:1"});
  EXPECT_FALSE(w.box->isPauseBeforeSeek().has_value());
}

}  // namespace
