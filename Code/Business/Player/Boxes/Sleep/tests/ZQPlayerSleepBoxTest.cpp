// Keeping the display awake, seen from a screen saver on the private session bus: which playback
// events of which windows take and release the one assertion, with which cookie, and what happens
// where the screen saver is missing or says no.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <functional>
#include <memory>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Sleep/ZQPlayerSleepBox.h"
#include "Business/Player/Boxes/Sleep/ZQSleepUtil.h"
#include "FakeScreenSaver.h"

namespace {

using Strings = std::vector<std::string>;
const std::string kInhibit = "Inhibit:QuorvelPlayerForMac:Video Playing=";

// A window with an open medium (playing unless told): the real facade in front of a recording engine box, and the sleep box.
struct SleepWindow {
  explicit SleepWindow(bool playing = true) {
    controlTestApp();
    engine = window.addEngine();
    engine->running = true;
    engine->playing = playing;
    facade = window.make<ZQPlayerControlBox>();
    box = window.make<ZQPlayerSleepBox>();
  }
  // A playback event of the window as the engine box sends it.
  void notify(const std::function<void(ZQPlayerEngineBoxEvent&)>& block) {
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, block);
  }
  void prepared() { notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); }); }

  ControlTestWindow window;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerSleepBox> box;
};

// Every "keep-awake:" warning of the platform layer while it lives.
class Warnings {
 public:
  Warnings() {
    active_ = this;
    previous_ = qInstallMessageHandler(&Warnings::handle);
  }
  ~Warnings() {
    qInstallMessageHandler(previous_);
    active_ = nullptr;
  }
  Strings lines;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (active_ && text.startsWith("keep-awake:")) active_->lines.push_back(text.toStdString());
    if (previous_) previous_(type, context, text);
  }
  static inline Warnings* active_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
};

class KeepAwake : public ::testing::Test {
 protected:
  void TearDown() override {
    // Whatever a test left held is given back before its screen saver goes.
    ZQSleepUtil::allowSleep();
    screenSaver.reset();
  }
  std::unique_ptr<FakeScreenSaver> screenSaver;
};

TEST_F(KeepAwake, PlaybackEventsTakeAndReleaseTheOneAssertion) {
  screenSaver = std::make_unique<FakeScreenSaver>();
  SleepWindow first;
  SleepWindow second;
  struct Step {
    const char* name;
    std::function<void()> action;
    Strings heardNow;  // what the screen saver hears from this step
    bool preventing;
  };
  const std::vector<Step> steps = {
      {"prepared", [&] { first.prepared(); }, {kInhibit + "1001"}, true},
      {"prepared again", [&] { first.prepared(); }, {}, true},
      {"paused", [&] { first.facade->pausePlay(true); }, {"UnInhibit:1001"}, false},
      {"paused again: the facade does nothing", [&] { first.facade->pausePlay(true); }, {}, false},
      {"resumed", [&] { first.facade->pausePlay(false); }, {kInhibit + "1002"}, true},
      {"ended", [&] { first.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); }); }, {"UnInhibit:1002"}, false},
      {"the next medium", [&] { first.prepared(); }, {kInhibit + "1003"}, true},
      {"failed", [&] { first.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(true); }); }, {"UnInhibit:1003"}, false},
      {"a stop while nothing is held", [&] { first.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); }); }, {}, false},
      {"both windows play", [&] { first.prepared(); second.prepared(); }, {kInhibit + "1004"}, true},
      {"the other window pauses", [&] { second.facade->pausePlay(true); }, {"UnInhibit:1004"}, false},
      {"the playing window is asked to play", [&] { first.facade->pausePlay(false); }, {}, false},
      {"the playing window's next medium", [&] { first.prepared(); }, {kInhibit + "1005"}, true},
      // Closing a window stops its engine box, which says so.
      {"the window closes", [&] { first.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); }); }, {"UnInhibit:1005"}, false},
  };
  size_t seen = 0;
  for (const auto& step : steps) {
    testing::internal::CaptureStdout();
    step.action();
    const std::string printed = testing::internal::GetCapturedStdout();
    const auto heard = screenSaver->heard();
    EXPECT_EQ(Strings(heard.begin() + std::min(seen, heard.size()), heard.end()), step.heardNow) << step.name;
    seen = heard.size();
    EXPECT_EQ(ZQSleepUtil::isPreventing(), step.preventing) << step.name;
    EXPECT_EQ(printed, "") << step.name;
  }
  EXPECT_EQ(ZQSleepUtil::assertionID(), 1005u);
}

TEST_F(KeepAwake, AScreenSaverAtTheShortPathIsReachedThere) {
  screenSaver = std::make_unique<FakeScreenSaver>("/ScreenSaver");
  SleepWindow w;
  w.prepared();
  w.facade->pausePlay(true);
  EXPECT_EQ(screenSaver->heard(), (Strings{kInhibit + "1001", "UnInhibit:1001"}));
  EXPECT_FALSE(ZQSleepUtil::isPreventing());
}

TEST_F(KeepAwake, WithoutAScreenSaverPlaybackGoesOn) {
  Warnings warnings;
  SleepWindow w;
  struct Step {
    const char* name;
    std::function<void()> action;
    std::string printed;
    Strings engineHeard;
  };
  const std::vector<Step> steps = {
      {"prepared", [&] { w.prepared(); }, "[ZQSleepUtil] sleep\n", {}},
      {"paused: nothing is held to release", [&] { w.facade->pausePlay(true); }, "", {"pausePlay:1"}},
      {"resumed: tried again", [&] { w.facade->pausePlay(false); }, "[ZQSleepUtil] sleep\n", {"pausePlay:1", "pausePlay:0"}},
  };
  for (const auto& step : steps) {
    testing::internal::CaptureStdout();
    step.action();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), step.printed) << step.name;
    EXPECT_FALSE(ZQSleepUtil::isPreventing()) << step.name;
    EXPECT_EQ(w.engine->engine->calls(), step.engineHeard) << step.name;
  }
  EXPECT_TRUE(w.engine->playing);
  // Said once, however often it is tried.
  ASSERT_EQ(warnings.lines.size(), 1u);
  EXPECT_NE(warnings.lines.front().find("no org.freedesktop.ScreenSaver"), std::string::npos) << warnings.lines.front();

  // A screen saver that appears later is used at the next chance.
  screenSaver = std::make_unique<FakeScreenSaver>();
  w.prepared();
  EXPECT_EQ(screenSaver->heard(), Strings{kInhibit + "1001"});
  EXPECT_TRUE(ZQSleepUtil::isPreventing());
}

TEST_F(KeepAwake, ARefusalKeepsTheStateAsItWas) {
  screenSaver = std::make_unique<FakeScreenSaver>();
  SleepWindow w;

  screenSaver->refuseInhibit(true);
  testing::internal::CaptureStdout();
  w.prepared();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZQSleepUtil] sleep\n");
  EXPECT_FALSE(ZQSleepUtil::isPreventing());

  screenSaver->refuseInhibit(false);
  w.prepared();
  EXPECT_TRUE(ZQSleepUtil::isPreventing());

  // A refused release keeps the assertion, so a later take adds none and a later release retries
  // with the same cookie.
  screenSaver->refuseUnInhibit(true);
  testing::internal::CaptureStdout();
  w.facade->pausePlay(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZQSleepUtil] allow sleep fail\n");
  EXPECT_TRUE(ZQSleepUtil::isPreventing());
  w.facade->pausePlay(false);
  screenSaver->refuseUnInhibit(false);
  w.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); });
  EXPECT_FALSE(ZQSleepUtil::isPreventing());
  EXPECT_EQ(screenSaver->heard(), (Strings{kInhibit + "1001", "UnInhibit:1001"}));
}

TEST_F(KeepAwake, AScreenSaverThatWentAwayHoldsNothing) {
  screenSaver = std::make_unique<FakeScreenSaver>();
  SleepWindow w;
  w.prepared();
  ASSERT_TRUE(ZQSleepUtil::isPreventing());
  screenSaver.reset();
  testing::internal::CaptureStdout();
  w.facade->pausePlay(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(ZQSleepUtil::isPreventing());
}

}  // namespace
