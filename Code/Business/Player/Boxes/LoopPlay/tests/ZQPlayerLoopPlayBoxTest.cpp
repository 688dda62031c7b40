// The A-B loop on the real bus and defaults: the loop key's steps, the jump back to the start
// through the progress box, the shared mode, the tool items and the marks above the bar.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "LoopPlayTestSupport.h"

namespace {

constexpr std::uint16_t kLoopKey = ZQPlayerLoopPlayBox::kLoopKeyCode;

// Presses the loop key with the engine at each position in turn.
void pressAt(LoopWindow& w, const std::vector<int64_t>& positions) {
  for (int64_t ms : positions) {
    w.report(ms);
    EXPECT_TRUE(w.press(kLoopKey)) << ms;
  }
}

TEST(LoopPlayBox, ANewWindowListsTheLoopItemsAndStartsWithTheModeOff) {
  LoopWindow w;
  ASSERT_EQ(w.tools->items.size(), 2u);
  const auto& divider = *w.tools->items[0];
  EXPECT_EQ(divider.type, ZQPlayerToolType::Divide);
  EXPECT_EQ(divider.name, "");
  EXPECT_EQ(divider.priority, 30);
  EXPECT_TRUE(divider.onlyShowPlaying);
  EXPECT_EQ(divider.key, std::optional<std::string>("ZQPlayerBaseBoxDevideKey"));
  EXPECT_EQ(divider.toolTip, std::nullopt);
  const auto& check = *w.tools->items[1];
  EXPECT_EQ(check.type, ZQPlayerToolType::Check);
  EXPECT_FALSE(check.name.empty());
  EXPECT_EQ(check.icon, std::nullopt);
  EXPECT_EQ(check.priority, 30);
  EXPECT_TRUE(check.onlyShowPlaying);
  EXPECT_EQ(check.key, std::optional<std::string>("ZQPlayerBaseBoxLoopBtnKey"));
  ASSERT_TRUE(check.toolTip);
  EXPECT_FALSE(check.toolTip->empty());
  EXPECT_EQ(check.customView(), nullptr);

  EXPECT_FALSE(w.box->isRunning);
  EXPECT_FALSE(storedLoopMode());
  EXPECT_EQ(w.box->loopBeginRatio, std::optional<double>(-1));
  EXPECT_EQ(w.box->loopEndRatio, std::optional<double>(-1));
}

TEST(LoopPlayBox, TheLoopKeySetsTheStartThenTheEndThenEndsTheMode) {
  struct Case {
    const char* name;
    std::vector<int64_t> presses;  // the positions at which the loop key is pressed
    std::optional<int64_t> begin;
    std::optional<int64_t> end;
    bool running;
    std::vector<std::string> seeks;
  };
  const std::vector<Case> cases = {
      {"first press sets the start", {10000}, 10000, std::nullopt, true, {}},
      {"a press before the start moves it back", {10000, 5000}, 5000, std::nullopt, true, {}},
      {"a press at the start leaves no empty loop", {10000, 10000}, 10000, std::nullopt, true, {}},
      {"a press after the start loops at once", {10000, 20000}, 10000, 20000, true, {"seek:10000:1"}},
      {"the third press ends the mode", {10000, 20000, 15000}, std::nullopt, std::nullopt, false, {"seek:10000:1"}},
  };
  for (const auto& c : cases) {
    LoopWindow w;
    w.switchLoopModeOn();
    pressAt(w, c.presses);
    EXPECT_EQ(w.box->loopBeginTime, c.begin) << c.name;
    EXPECT_EQ(w.box->loopEndTime, c.end) << c.name;
    EXPECT_EQ(w.box->isRunning, c.running) << c.name;
    EXPECT_EQ(storedLoopMode(), c.running) << c.name;
    EXPECT_EQ(w.seeks(), c.seeks) << c.name;
    EXPECT_EQ(!w.box->loopBeginMark()->isHidden(), c.begin.has_value()) << c.name;
    EXPECT_EQ(!w.box->loopEndMark()->isHidden(), c.end.has_value()) << c.name;
    // Once the mode's news has gone round, the state is still the same.
    drainMainQueue();
    EXPECT_EQ(w.box->isRunning, c.running) << c.name;
    EXPECT_EQ(w.box->loopBeginTime, c.begin) << c.name;
  }
}

TEST(LoopPlayBox, PlaybackOutsideTheLoopGoesBackToItsStart) {
  LoopWindow w;
  w.switchLoopModeOn();
  pressAt(w, {10000, 20000});
  w.forgetSeeks();
  struct Report {
    int64_t ms;
    bool jumpsBack;
  };
  for (const Report& r : std::vector<Report>{{12000, false}, {19999, false}, {20000, true}, {9999, true},
                                             {10000, false}, {25000, true}}) {
    w.forgetSeeks();
    w.report(r.ms);
    EXPECT_EQ(w.seeks(), r.jumpsBack ? std::vector<std::string>{"seek:10000:1"} : std::vector<std::string>{})
        << r.ms;
  }

  // A seek of the user counts at once, and the report that follows it goes back into the loop.
  w.forgetSeeks();
  w.progress->seek(30000, std::nullopt, nullptr);
  EXPECT_EQ(w.box->playbackTime, 30000);
  EXPECT_EQ(w.seeks(), std::vector<std::string>{"seek:30000:none"});
  w.report(30000);
  EXPECT_EQ(w.seeks(), (std::vector<std::string>{"seek:30000:none", "seek:10000:1"}));
}

TEST(LoopPlayBox, StopEndAndANewWindowSwitchTheModeOffAndClearTheLoop) {
  struct Case {
    const char* name;
    std::function<void(LoopWindow&)> trigger;
  };
  const std::vector<Case> cases = {
      {"stop", [](LoopWindow& w) {
         ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id, [](auto& l) { l.onPlayerWillStopWithFail(false); });
       }},
      {"end", [](LoopWindow& w) {
         ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id, [](auto& l) { l.onPlayerWillEnd(); });
       }},
      {"another window", [](LoopWindow&) { LoopWindow other; }},
  };
  for (const auto& c : cases) {
    LoopWindow w;
    w.switchLoopModeOn();
    pressAt(w, {10000, 20000});
    c.trigger(w);
    EXPECT_TRUE(spinUntil([&] { return !w.box->isRunning; })) << c.name;
    drainMainQueue();
    EXPECT_FALSE(storedLoopMode()) << c.name;
    EXPECT_EQ(w.box->loopBeginTime, std::nullopt) << c.name;
    EXPECT_EQ(w.box->loopEndTime, std::nullopt) << c.name;
    EXPECT_TRUE(w.box->loopBeginMark()->isHidden()) << c.name;
    EXPECT_TRUE(w.box->loopEndMark()->isHidden()) << c.name;
    // Without the mode the loop key only switches it on again; positions no longer jump.
    w.forgetSeeks();
    w.report(30000);
    EXPECT_EQ(w.seeks(), std::vector<std::string>{}) << c.name;
  }
}

TEST(LoopPlayBox, OnlyTheLoopItemAndTheLoopKeySwitchTheMode) {
  LoopWindow w;
  auto other = std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::File, "boxes.tool.screenshot", "tool_file_icon", 1,
                                                  true, "screenshot", nullptr, std::nullopt);
  w.clickTool(other);
  w.clickTool(w.box->divideItem());
  drainMainQueue();
  EXPECT_FALSE(storedLoopMode());
  EXPECT_FALSE(w.box->isRunning);

  // While off, other keys (also the loop key with a modifier) travel on untouched.
  EXPECT_FALSE(w.press(49));
  EXPECT_FALSE(w.press(kLoopKey, Qt::ControlModifier));
  drainMainQueue();
  EXPECT_FALSE(storedLoopMode());
  EXPECT_FALSE(w.box->isRunning);

  // The loop key switches the mode on; the next press sets the start.
  EXPECT_TRUE(w.press(kLoopKey));
  EXPECT_TRUE(storedLoopMode());
  ASSERT_TRUE(spinUntil([&] { return w.box->isRunning; }));
  EXPECT_EQ(w.box->loopBeginTime, std::nullopt);
  w.report(7000);
  EXPECT_FALSE(w.press(49));
  EXPECT_EQ(w.box->loopBeginTime, std::nullopt);
  EXPECT_TRUE(w.press(kLoopKey));
  EXPECT_EQ(w.box->loopBeginTime, std::optional<int64_t>(7000));

  // The item switches it off again and clears the start.
  w.clickTool(w.box->loopItem());
  ASSERT_TRUE(spinUntil([&] { return !w.box->isRunning; }));
  EXPECT_FALSE(storedLoopMode());
  EXPECT_EQ(w.box->loopBeginTime, std::nullopt);
}

TEST(LoopPlayBox, MarksShowWhereTheirTimeLiesAndKeepTheirShareOfTheWidth) {
  LoopWindow w;
  QWidget* layer = w.ui->attachLayout;
  ASSERT_EQ(w.box->loopBeginMark()->parentWidget(), layer);
  ASSERT_EQ(w.box->loopEndMark()->parentWidget(), layer);
  EXPECT_TRUE(w.box->loopBeginMark()->isHidden());
  EXPECT_TRUE(w.box->loopEndMark()->isHidden());
  EXPECT_FALSE(w.box->loopBeginMark()->image().isNull());
  EXPECT_FALSE(w.box->loopEndMark()->image().isNull());

  w.switchLoopModeOn();
  ZQPlayerControlView* view = w.bar->controlView();
  struct Case {
    const char* name;
    double staleKnobX;  // where the knob was last drawn
    int64_t begin, end;
    double beginKnobX, endKnobX;  // where the marks' times lie
  };
  // The bar's track starts 2 in and the 13-wide knob travels its width less 17.
  const double travel = view->progressBar->width() - 17;
  ASSERT_GT(travel, 0);
  const std::vector<Case> cases = {
      {"the time decides, whatever the knob last drew", 0, 10000, 20000, 2 + travel * 0.25, 2 + travel * 0.5},
      {"a stale knob far on changes nothing", 700, 10000, 20000, 2 + travel * 0.25, 2 + travel * 0.5},
      {"a time past the length stands at the end", 0, 10000, 50000, 2 + travel * 0.25, 2 + travel},
  };
  const double usable = layer->width() - 2 * 10;
  // The bar takes the engine's length with every progress report.
  w.engine->engine->setDuration(40000);
  for (const auto& c : cases) {
    view->progressBarCell().knobX = c.staleKnobX;
    pressAt(w, {c.begin});
    pressAt(w, {c.end});
    // The usable width is the layer's less 2 * 10; a mark's left edge is 5 + the share of it.
    ASSERT_TRUE(w.box->loopBeginRatio && w.box->loopEndRatio) << c.name;
    EXPECT_NEAR(*w.box->loopBeginRatio, c.beginKnobX / usable, 1e-9) << c.name;
    EXPECT_NEAR(*w.box->loopEndRatio, c.endKnobX / usable, 1e-9) << c.name;
    EXPECT_EQ(w.box->loopBeginMark()->geometry(), QRect(std::lround(5 + c.beginKnobX), 426, 18, 25)) << c.name;
    EXPECT_EQ(w.box->loopEndMark()->geometry(), QRect(std::lround(5 + c.endKnobX), 426, 18, 25)) << c.name;
    EXPECT_FALSE(w.box->loopEndMark()->isHidden()) << c.name;
    pressAt(w, {c.end});  // the third press ends the loop and the mode
    w.switchLoopModeOn();
  }

  // A larger layer moves each mark to the same share of the new width.
  pressAt(w, {10000, 20000});
  const double begin = *w.box->loopBeginRatio, end = *w.box->loopEndRatio;
  layer->resize(1000, 600);
  EXPECT_EQ(w.box->loopBeginMark()->geometry(), QRect(std::lround(5 + 980 * begin), 526, 18, 25));
  EXPECT_EQ(w.box->loopEndMark()->geometry(), QRect(std::lround(5 + 980 * end), 526, 18, 25));
  ZQDelegateManager::notify<ZQPlayerWindowEvent>(w.window.id, [](auto& l) { l.playerWindowDidEnterFullScreen(); });
  EXPECT_EQ(w.box->loopBeginMark()->geometry(), QRect(std::lround(5 + 980 * begin), 526, 18, 25));
  EXPECT_FALSE(w.box->loopBeginMark()->isHidden());
  EXPECT_FALSE(w.box->loopEndMark()->isHidden());

  // A rebuilt bar keeps the marks in the layer, above the new bar.
  w.bar->reloadControlView();
  const auto children = layer->children();
  const auto barAt = children.indexOf(w.bar->controlView());
  ASSERT_GE(barAt, 0);
  EXPECT_GT(children.indexOf(w.box->loopBeginMark()), barAt);
  EXPECT_GT(children.indexOf(w.box->loopEndMark()), barAt);
}

TEST(LoopPlayBox, WithoutAControlBarTheMarksStayHidden) {
  LoopWindow w;
  w.switchLoopModeOn();
  w.bar.reset();
  pressAt(w, {10000, 20000});
  EXPECT_EQ(w.box->loopEndTime, std::optional<int64_t>(20000));
  EXPECT_TRUE(w.box->loopBeginMark()->isHidden());
  EXPECT_TRUE(w.box->loopEndMark()->isHidden());
}

}  // namespace
