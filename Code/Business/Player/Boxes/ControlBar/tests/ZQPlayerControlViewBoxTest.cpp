// The control bar: its buttons and states follow the engine's news, its buttons reach the
// engine through the facade, the tool views line up by priority, and the HDR and interpolation
// switches reach the engine as the speed allows.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"
#include "Business/Protocols/ZQPlayerSpritesInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "ControlBarTestSupport.h"

namespace {

bool spinUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    QTest::qWait(10);
  }
  return condition();
}

struct Bar {
  Bar() {
    engine = window.addEngine();
    facade = window.make<ZQPlayerControlBox>();
    box = window.make<ZQPlayerControlViewBox>();
    box->boxLoadView();
    view()->resize(1000, 80);
  }
  ZQPlayerControlView* view() { return box->controlView(); }
  std::vector<std::string> engineCalls(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& call : engine->engine->calls()) if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  ControlTestWindow window;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerControlViewBox> box;
};

TEST(ControlBar, PlayButtonFollowsTheEngine) {
  Bar bar;
  auto* play = bar.view()->playButton.data();
  EXPECT_EQ(play->buttonType(), ZQControlBarButton::Type::momentaryChange) << "before a medium";
  EXPECT_FALSE(bar.view()->progressBar->isEnabled());
  bar.engine->running = true;
  bar.engine->playing = true;
  bar.engine->type = ZQMediaType::File;
  bar.box->onPlayerPrepared();
  EXPECT_EQ(play->buttonType(), ZQControlBarButton::Type::toggle);
  EXPECT_EQ(play->state(), ZQControlBarButton::kStateOn);
  EXPECT_TRUE(bar.view()->progressBar->isEnabled());

  struct Step {
    bool pause;
    int state;
  };
  for (const Step& step : {Step{true, ZQControlBarButton::kStateOff}, Step{false, ZQControlBarButton::kStateOn},
                           Step{true, ZQControlBarButton::kStateOff}}) {
    bar.box->onPlayerPauseChangedWithPause(step.pause);
    EXPECT_TRUE(spinUntil([&] { return play->state() == step.state; })) << "pause " << step.pause;
  }
  for (bool playing : {true, false}) {
    bar.box->onPlayStatusChangeWithPlay(playing);
    EXPECT_EQ(play->state(), playing ? ZQControlBarButton::kStateOn : ZQControlBarButton::kStateOff);
  }
}

TEST(ControlBar, LiveMediaKeepTheProgressBarDisabled) {
  struct Case {
    std::optional<ZQMediaType> type;
    bool enabled;
  };
  for (const Case& c : {Case{ZQMediaType::File, true}, Case{ZQMediaType::Vod, true}, Case{ZQMediaType::Live, false},
                        Case{ZQMediaType::Torrent, true}, Case{std::nullopt, true}}) {
    Bar bar;
    bar.engine->type = c.type;
    bar.box->onPlayerPrepared();
    EXPECT_EQ(bar.view()->progressBar->isEnabled(), c.enabled) << (c.type ? static_cast<int>(*c.type) : -1);
  }
}

TEST(ControlBar, ClicksOnThePlayAndStopButtonsReachTheEngine) {
  Bar bar;
  bar.engine->running = true;
  bar.engine->playing = true;
  bar.box->onPlayerPrepared();
  QTest::mouseClick(bar.view()->playButton, Qt::LeftButton);
  EXPECT_EQ(bar.engineCalls("pausePlay"), std::vector<std::string>{"pausePlay:1"});
  EXPECT_FALSE(bar.engine->playing);
  QTest::mouseClick(bar.view()->playButton, Qt::LeftButton);
  EXPECT_EQ(bar.engineCalls("pausePlay"), (std::vector<std::string>{"pausePlay:1", "pausePlay:0"}));
  QTest::mouseClick(bar.view()->stopButton, Qt::LeftButton);
  EXPECT_EQ(bar.engine->calls, std::vector<std::string>{"stop:0"});
}

TEST(ControlBar, PlayBeforeAnyMediumAsksForAPause) {
  Bar bar;
  bar.engine->running = true;
  bar.engine->playing = true;
  // The momentary button stays off, so the click means pause.
  QTest::mouseClick(bar.view()->playButton, Qt::LeftButton);
  EXPECT_EQ(bar.engineCalls("pausePlay"), std::vector<std::string>{"pausePlay:1"});
}

TEST(ControlBar, ProgressShowsTheFacadesTimeExceptWhileSeeking) {
  Bar bar;
  bar.engine->engine->setDuration(100000);
  bar.engine->time = 25000;
  bar.box->onPlayerPrepared();
  EXPECT_EQ(bar.view()->duration, 100000);
  bar.box->onPlayerProgressChangedWithTime(0);
  EXPECT_EQ(bar.view()->progressBar->value(), bar.view()->progressBar->maximum() / 4);
  EXPECT_EQ(bar.view()->playbackTimeText->text(), "00:00:25 / 00:01:40");
  bar.engine->seeking = true;
  bar.engine->time = 50000;
  bar.box->onPlayerProgressChangedWithTime(0);
  EXPECT_EQ(bar.view()->playbackTimeText->text(), "00:00:25 / 00:01:40") << "a seek keeps the slider";
  bar.box->onPlayerWillSeek(75000);
  EXPECT_EQ(bar.view()->playbackTimeText->text(), "00:01:15 / 00:01:40") << "the target shows at once";
}

TEST(ControlBar, AStopRebuildsTheBar) {
  for (bool fail : {false, true}) {
    Bar bar;
    QPointer<ZQPlayerControlView> before = bar.view();
    bar.box->onPlayerHDRSupport();
    EXPECT_TRUE(before->supportHDR);
    bar.box->onPlayerDidStopWithFail(fail);
    EXPECT_NE(bar.view(), before.data());
    EXPECT_FALSE(bar.view()->supportHDR) << "a new bar starts from its own state";
    EXPECT_EQ(bar.view()->playButton->buttonType(), ZQControlBarButton::Type::momentaryChange);
  }
}

TEST(ControlBar, AStopMakesANewBarOnlyAfterTheBarShowedSomethingOfAMedium) {
  struct Case {
    const char* name;
    std::function<void(Bar&)> act;
    bool rebuilt;
  };
  const std::vector<Case> cases = {
      {"nothing since it was made", [](Bar&) {}, false},
      {"a new source", [](Bar& b) { b.box->onPlayerSourceDidChanged(); }, true},
      {"a prepared medium",
       [](Bar& b) {
         b.engine->running = true;
         b.engine->type = ZQMediaType::File;
         b.box->onPlayerPrepared();
       },
       true},
      {"a progress tick", [](Bar& b) { b.box->onPlayerProgressChangedWithTime(1000); }, true},
      {"a seek", [](Bar& b) { b.box->onPlayerWillSeek(1000); }, true},
      {"a pause", [](Bar& b) { b.box->onPlayerPauseChangedWithPause(true); }, true},
      {"a play state", [](Bar& b) { b.box->onPlayStatusChangeWithPlay(true); }, true},
      {"the mini mode", [](Bar& b) { b.box->playerWindowSwitchMiniMode(true); }, true},
  };
  for (const auto& c : cases) {
    Bar bar;
    QPointer<ZQPlayerControlView> before = bar.view();
    c.act(bar);
    bar.box->onPlayerDidStopWithFail(false);
    EXPECT_EQ(bar.view() != before.data(), c.rebuilt) << c.name;
    ASSERT_TRUE(bar.view()) << c.name;
    EXPECT_EQ(bar.view()->playButton->buttonType(), ZQControlBarButton::Type::momentaryChange) << c.name;
    // Whichever bar is left, the next stop after a medium makes a new one.
    QPointer<ZQPlayerControlView> kept = bar.view();
    bar.box->onPlayerSourceDidChanged();
    bar.box->onPlayerDidStopWithFail(true);
    EXPECT_NE(bar.view(), kept.data()) << c.name;
  }
}

class ToolViewOwner : public ZQPlayerControlViewBoxEvent {
 public:
  void onControlViewDidLoad() override {
    auto box = ZQDelegateManager::first<ZQPlayerControlViewBoxInterface>(id);
    for (auto& [view, priority] : views) box->addToolView(view, priority);
  }
  std::string id;
  std::vector<std::pair<QPointer<QWidget>, std::optional<int>>> views;
};

TEST(ControlBar, ToolViewsLineUpFromTheRightByPriority) {
  Bar bar;
  auto owner = std::make_shared<ToolViewOwner>();
  owner->id = bar.window.id;
  QWidget host;
  auto* three = new QWidget(&host);
  auto* zero = new QWidget(&host);
  auto* gone = new QWidget(&host);
  auto* one = new QWidget(&host);
  auto* none = new QWidget(&host);
  owner->views = {{three, 3}, {zero, 0}, {gone, 2}, {one, 1}, {none, std::nullopt}};
  ZQDelegateManager::registerListener<ZQPlayerControlViewBoxEvent>(owner, bar.window.id);
  delete gone;  // released by its owner: no gap
  bar.box->reloadControlView();
  bar.view()->resize(1000, 80);
  bar.view()->show();
  QCoreApplication::processEvents();
  const auto rightOffset = [&](QWidget* w) { return 1000 - w->geometry().right() - 1; };
  // No priority counts as 0; equal priorities may come in either order.
  std::vector<int> zeros = {rightOffset(zero), rightOffset(none)};
  std::sort(zeros.begin(), zeros.end());
  EXPECT_EQ(zeros, (std::vector<int>{24, 62}));
  EXPECT_EQ(rightOffset(one), 100);
  EXPECT_EQ(rightOffset(three), 138);
  EXPECT_EQ(one->geometry().top() + 12, 80 - 24) << "centred 24 above the bottom";
  EXPECT_EQ(one->parentWidget(), bar.view());

  // A view handed in outside the rebuild waits; the next rebuild asks again.
  auto* late = new QWidget(&host);
  bar.box->addToolView(late, 5);
  EXPECT_EQ(late->parentWidget(), &host);
  owner->views.clear();
  bar.box->reloadControlView();
  EXPECT_TRUE(bar.box->toolViewList().empty());
}

TEST(ControlBar, InterpolationReachesTheEngineOnlyAtNormalSpeed) {
  struct Case {
    float speed;
    bool on;
    std::vector<std::string> engine;
  };
  const std::vector<Case> cases = {
      {1.0f, true, {"enableFrameInterpolation:1:60"}},
      {1.5f, true, {}},
      {1.5f, false, {"enableFrameInterpolation:0:60"}},
      {1.0f, false, {"enableFrameInterpolation:0:60"}},
  };
  for (const auto& c : cases) {
    Bar bar;
    bar.engine->engine->setPlaySpeed(c.speed);
    bar.engine->engine->clearCalls();
    bar.box->updateFrameInterpolation(c.on);
    EXPECT_EQ(bar.engineCalls("enableFrameInterpolation"), c.engine) << c.speed << " " << c.on;
    EXPECT_EQ(ZQPreference::defaults().boolForKey(ZQPlayerControlViewBox::kEnableFrameInterpolationKey), c.on);
    EXPECT_EQ(bar.view()->interpFrameBtn->state(), c.on ? ZQButton::kStateOn : ZQButton::kStateOff);
  }
}

TEST(ControlBar, SpeedChangesSwitchInterpolation) {
  Bar bar;
  bar.engine->engine->setPlaySpeed(1.5f);
  bar.box->updateFrameInterpolation(true);
  bar.engine->engine->clearCalls();
  bar.box->onPlayerSpeedChangeWithSpeed(1.0f);
  EXPECT_EQ(bar.engineCalls("enableFrameInterpolation"), std::vector<std::string>{"enableFrameInterpolation:1:60"});
  bar.engine->engine->clearCalls();
  bar.box->onPlayerSpeedChangeWithSpeed(2.0f);
  EXPECT_EQ(bar.engineCalls("enableFrameInterpolation"), std::vector<std::string>{"enableFrameInterpolation:0:60"});
  EXPECT_EQ(bar.view()->interpFrameBtn->state(), ZQButton::kStateOff);
  EXPECT_FALSE(ZQPreference::defaults().boolForKey(ZQPlayerControlViewBox::kEnableFrameInterpolationKey));
}

TEST(ControlBar, HDRChoiceReachesTheEngineAndOtherWritersMoveOnlyTheButton) {
  Bar bar;
  for (bool on : {true, false}) {
    bar.engine->engine->clearCalls();
    bar.box->updateHDR(on);
    EXPECT_EQ(bar.engineCalls("setEnableHDR"), std::vector<std::string>{std::string("setEnableHDR:") + (on ? "1" : "0")});
    EXPECT_EQ(bar.view()->HDRBtn->state(), on ? ZQButton::kStateOn : ZQButton::kStateOff);
  }
  bar.engine->engine->clearCalls();
  ZQPreference::setValue(true, ZQPlayerControlViewBox::kEnableHDRKey);
  EXPECT_TRUE(spinUntil([&] { return bar.view()->HDRBtn->state() == ZQButton::kStateOn; }));
  EXPECT_TRUE(bar.engineCalls("setEnableHDR").empty());
}

TEST(ControlBar, TimeTextUsesWholeSeconds) {
  EXPECT_EQ(ZQPlayerControlView::timeText(0, 0), "00:00:00 / 00:00:00");
  EXPECT_EQ(ZQPlayerControlView::timeText(1999, 3600000), "00:00:01 / 01:00:00");
  EXPECT_EQ(ZQPlayerControlView::timeText(59999, 61000), "00:00:59 / 00:01:01");
}

TEST(ControlBar, LayoutFollowsTheBarsRules) {
  const auto l = ZQPlayerControlView::layoutFor(QSizeF(1000, 80), QSizeF(140, 18), QSizeF(20, 14));
  EXPECT_EQ(l.progressBar, QRectF(10, 19, 980, 29));
  EXPECT_EQ(l.stop, QRectF(500 - 88 - 12, 44, 24, 24));
  EXPECT_EQ(l.play.center(), QPointF(500, 56));
  EXPECT_EQ(l.next.center().x(), 544);
  EXPECT_EQ(l.timeText.right(), 160);
  EXPECT_EQ(l.interp.left(), 180);
  EXPECT_EQ(l.HDR.left(), 224);
  EXPECT_EQ(l.volumeButton.center().x(), 588);
  EXPECT_EQ(l.volumeBar, QRectF(605, 47, 80, 18));
  EXPECT_EQ(l.volumeText.center(), l.volumeButton.center());
}

}  // namespace

namespace {

class HoverThumbnail : public ZQPlayerSpritesInterface {
 public:
  void hideSprite() override {
    ++hides;
    time = -1;
  }
  int64_t currentSpriteTime() override { return time; }
  int64_t time = -1;
  int hides = 0;
};

class SeekRecorder : public ZQPlayerProgressBoxInterface {
 public:
  int64_t toPlaybackTime() const override { return 0; }
  void seek(int64_t ms, std::optional<bool>, std::function<void()>) override { seeks.push_back(ms); }
  void performSeek(int64_t, std::optional<bool>, std::function<void()>) override {}
  bool seekForward(std::function<void()>) override { return false; }
  bool seekBackward(std::function<void()>) override { return false; }
  std::vector<int64_t> seeks;
};

TEST(ControlBar, AClickOnTheBarSeeksToTheHoverThumbnailsTimeAndHidesIt) {
  Bar bar;
  auto sprite = std::make_shared<HoverThumbnail>();
  auto progress = std::make_shared<SeekRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerSpritesInterface>(sprite, bar.window.id);
  ZQDelegateManager::registerListener<ZQPlayerProgressBoxInterface>(progress, bar.window.id);
  bar.engine->running = true;
  bar.engine->type = ZQMediaType::File;
  bar.engine->engine->setDuration(100000);
  bar.box->onPlayerPrepared();
  ZQSlider* slider = bar.view()->progressBar;
  const QPoint quarter(slider->width() / 4, slider->height() / 2);

  // No thumbnail up: the slider's own place.
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, quarter);
  ASSERT_EQ(progress->seeks.size(), 1u);
  EXPECT_NEAR(static_cast<double>(progress->seeks[0]), 25000, 2000);
  EXPECT_EQ(sprite->hides, 2) << "hidden at the press and at the release";

  // A thumbnail of 70 s up: the click goes there, whatever the slider says.
  sprite->time = 70000;
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, quarter);
  ASSERT_EQ(progress->seeks.size(), 2u);
  EXPECT_EQ(progress->seeks[1], 70000);
  EXPECT_EQ(sprite->time, -1);
}

}  // namespace
