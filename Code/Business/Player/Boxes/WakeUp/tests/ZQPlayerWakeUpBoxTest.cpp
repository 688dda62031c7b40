// The wake-up of the controls: the visibility rule as a table, and sequences of pointer, control,
// playback and panel events against the two 2000 ms debouncers on a clock the test moves. The
// box runs on the real bus and defaults, with the controls layer in an offscreen container.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <QMouseEvent>
#include <QWidget>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"
#include "Business/Player/Boxes/Speed/ZQPlayerSpeedBox.h"
#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"
#include "Business/Player/Boxes/WakeUp/ZQPlayerWakeUpBox.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "ManualQueue.h"

namespace {

TEST(WakeUpRule, ShowsUnlessALoadedMediumRestsWithAutoHideOn) {
  using Inputs = ZQPlayerWakeUpBox::Inputs;
  struct Case {
    const char* name;
    Inputs inputs;
    bool shown;
  };
  // casting, autoHide, tempWakeUp, mediaPlaying, tempDisabled, mouseWakeUp
  const std::vector<Case> cases = {
      {"resting medium hides", {std::nullopt, true, false, true, false, false}, false},
      {"casting shows whatever else", {true, true, false, true, false, false}, true},
      {"not casting changes nothing", {false, true, false, true, false, false}, false},
      {"auto-hide off shows", {std::nullopt, false, false, true, false, false}, true},
      {"a used control shows", {std::nullopt, true, true, true, false, false}, true},
      {"nothing loaded shows", {std::nullopt, true, false, false, false, false}, true},
      {"a held panel shows", {std::nullopt, true, false, true, true, false}, true},
      {"a moving mouse shows", {std::nullopt, true, false, true, false, true}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQPlayerWakeUpBox::shouldShow(c.inputs), c.shown) << c.name;
}

class LayerWindow : public ZQPlayerWindowInterfaceStub {
 public:
  explicit LayerWindow(std::shared_ptr<ZQPlayerUIManager> ui) : ui_(std::move(ui)) {}
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return ui_; }

 private:
  std::shared_ptr<ZQPlayerUIManager> ui_;
};

class CastingFacade : public ZQPlayerControlBoxInterface {
 public:
  bool isDMRActive() override { return casting; }
  void pausePlay(bool) override {}
  bool isPlaying() override { return true; }
  void stop(bool) override {}
  bool casting = false;
};

// One window: a container with a controls layer holding a bar along the bottom, the box on a
// manual clock, and a right-edge button that fades with the controls.
class WakeUpWindow {
 public:
  WakeUpWindow() {
    controlTestApp();
    ZQPreference::defaults().set(ZQPlayerWakeUpBox::kAutoHideControlsKey, true);
    container = std::make_unique<QWidget>();
    container->resize(800, 500);
    ui = std::make_shared<ZQPlayerUIManager>();
    ui->containerLayout = container.get();
    ui->attachLayout = new ZQPlayerAttachLayoutView(container.get());
    ui->attachLayout->setGeometry(0, 0, 800, 500);
    bar = new QWidget(ui->attachLayout);
    bar->setGeometry(0, 440, 800, 60);
    edgeButton = new QWidget(container.get());
    edgeButton->setGeometry(770, 200, 30, 60);
    container->show();
    auto controller = std::make_shared<LayerWindow>(ui);
    ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(controller, window.id);
    window.keep.push_back(controller);
    queue = std::make_shared<ManualQueue>();
    box = std::make_shared<ZQPlayerWakeUpBox>();
    box->setDebounceQueue(queue);
    box->init({{"id", window.id}, {"boxManager", window.manager}});
    box->boxWillAppear();
    // As the control bar and the right-side container hand them over, through the bus.
    auto wakeUp = ZQDelegateManager::first<ZQPlayerWakeUpBoxInterface>(window.id);
    EXPECT_EQ(wakeUp.get(), static_cast<ZQPlayerWakeUpBoxInterface*>(box.get()));
    if (wakeUp) {
      wakeUp->addKeepingWakeUpView(bar);
      wakeUp->addWakeUpEffectView(edgeButton);
    }
  }

  // The box's decision and what the views were told, which must agree.
  bool shown() const {
    const bool layerUp = ZQViewFade::targetAlpha(ui->attachLayout) == 1.0;
    const bool edgeUp = ZQViewFade::targetAlpha(edgeButton) == 1.0;
    const bool cursorShown = container->cursor().shape() != Qt::BlankCursor;
    EXPECT_EQ(layerUp, box->controlsShown());
    EXPECT_EQ(edgeUp, box->controlsShown());
    EXPECT_EQ(cursorShown, box->controlsShown());
    return box->controlsShown();
  }

  void run(const std::string& step, long long ms) {
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    if (step == "source") box->onPlayerSourceDidChanged();
    else if (step == "stop") box->onPlayerDidStopWithFail(false);
    else if (step == "enter") box->mouseEnteredWith(enter);
    else if (step == "exit") box->mouseExitedWith(leave);
    else if (step == "moveVideo") box->mouseMovedAt(QPointF(400, 200));
    else if (step == "moveBar") box->mouseMovedAt(QPointF(400, 470));
    else if (step == "moveEdge") box->mouseMovedAt(QPointF(785, 230));
    else if (step == "control") box->temporaryWakeUp();
    else if (step == "hold") box->setTempDisabled(true);
    else if (step == "release") box->setTempDisabled(false);
    else if (step == "popoverOpen") box->setTempDisabled(true, &popoverHolder);
    else if (step == "popoverClose") box->setTempDisabled(false, &popoverHolder);
    else if (step == "autoHideOff") setAutoHide(false);
    else if (step == "autoHideOn") setAutoHide(true);
    else if (step == "wait") queue->advance(ms);
    else ADD_FAILURE() << "unknown step " << step;
  }

  // Through the preference store, whose news reaches the observers from the main queue.
  static void setAutoHide(bool on) {
    ZQPreference::setValue(on, ZQPlayerWakeUpBox::kAutoHideControlsKey);
    bool drained = false;
    zq::platform::DispatchQueue::main()->async([&] { drained = true; });
    while (!drained) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  ControlTestWindow window;
  std::unique_ptr<QWidget> container;
  std::shared_ptr<ZQPlayerUIManager> ui;
  QWidget* bar = nullptr;
  QWidget* edgeButton = nullptr;
  std::shared_ptr<ManualQueue> queue;
  std::shared_ptr<ZQPlayerWakeUpBox> box;
  int popoverHolder = 0;
};

struct Step {
  std::string what;
  long long ms;
  bool shown;  // after the step
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

TEST(WakeUpSequences, TheControlsFollowPointerControlsPanelsAndPlayback) {
  const std::vector<Sequence> sequences = {
      {"visible until a medium is loaded",
       {{"wait", 10000, true}, {"source", 0, false}, {"stop", 0, true}, {"wait", 5000, true}}},
      {"the mouse wakes for 2000 ms after its last move",
       {{"source", 0, false}, {"enter", 0, true}, {"wait", 1999, true}, {"wait", 1, false},
        {"moveVideo", 0, true}, {"wait", 1500, true}, {"moveVideo", 0, true}, {"wait", 1999, true},
        {"wait", 1, false}}},
      {"resting on the bar keeps them up however long",
       {{"source", 0, false}, {"moveBar", 0, true}, {"wait", 60000, true}, {"moveVideo", 0, true},
        {"wait", 1999, true}, {"wait", 1, false}}},
      {"a fading edge button does not keep them up",
       {{"source", 0, false}, {"moveEdge", 0, true}, {"wait", 2000, false}}},
      {"leaving the window hides at once", {{"source", 0, false}, {"moveVideo", 0, true}, {"exit", 0, false}}},
      {"repeated controls keep them up until 2000 ms after the last",
       {{"source", 0, false}, {"control", 0, true}, {"wait", 1000, true}, {"control", 0, true},
        {"wait", 1500, true}, {"control", 0, true}, {"wait", 1999, true}, {"wait", 1, false}}},
      {"a held panel keeps them up until released",
       {{"source", 0, false}, {"hold", 0, true}, {"wait", 30000, true}, {"release", 0, false}}},
      {"a popover closed while a panel holds does not release the panel's hold",
       {{"source", 0, false}, {"hold", 0, true}, {"popoverOpen", 0, true}, {"popoverClose", 0, true},
        {"wait", 5000, true}, {"release", 0, false}}},
      {"a holder asking twice holds once",
       {{"source", 0, false}, {"popoverOpen", 0, true}, {"popoverOpen", 0, true}, {"popoverClose", 0, false}}},
      {"a release without a hold takes no later hold away",
       {{"source", 0, false}, {"release", 0, false}, {"hold", 0, true}, {"wait", 3000, true}}},
      {"auto-hide off never hides; switched on it hides at once",
       {{"autoHideOff", 0, true}, {"source", 0, true}, {"wait", 5000, true}, {"autoHideOn", 0, false}}},
  };
  for (const auto& sequence : sequences) {
    WakeUpWindow w;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const auto& step = sequence.steps[i];
      w.run(step.what, step.ms);
      EXPECT_EQ(w.shown(), step.shown) << sequence.name << ", step " << i << " (" << step.what << ")";
    }
  }
  ZQPreference::defaults().set(ZQPlayerWakeUpBox::kAutoHideControlsKey, true);
}

// Faded out, the controls layer and its controls take no repaints (a progress tick would otherwise
// recompose the whole window for nothing visible); woken, they repaint again at once.
TEST(WakeUpSequences, AFadedOutLayerTakesNoRepaintsUntilWoken) {
  WakeUpWindow w;
  ASSERT_TRUE(w.ui->attachLayout->updatesEnabled());
  w.run("source", 0);
  ASSERT_FALSE(w.shown());
  // The fade runs on the animation clock; the layer stops repainting once it has reached 0.
  for (int i = 0; i < 500 && w.ui->attachLayout->updatesEnabled(); ++i) {
    QThread::msleep(10);
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(w.ui->attachLayout->updatesEnabled());
  EXPECT_FALSE(w.bar->updatesEnabled()) << "a control on the faded layer";
  w.run("moveVideo", 0);
  ASSERT_TRUE(w.shown());
  EXPECT_TRUE(w.ui->attachLayout->updatesEnabled());
  EXPECT_TRUE(w.bar->updatesEnabled());
  // Woken and hidden again before the fade ends: it keeps repainting while it is still seen.
  w.run("exit", 0);
  EXPECT_TRUE(w.ui->attachLayout->updatesEnabled());
}

TEST(WakeUpSequences, CastingKeepsTheControlsUpWhateverElseHappens) {
  WakeUpWindow w;
  auto facade = std::make_shared<CastingFacade>();
  facade->casting = true;
  ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, w.window.id);
  w.run("source", 0);
  w.run("exit", 0);
  w.run("wait", 10000);
  EXPECT_TRUE(w.shown());
  facade->casting = false;
  w.run("enter", 0);  // the casting state counts at the next evaluation
  w.run("wait", 2000);
  EXPECT_FALSE(w.shown());
}

TEST(WakeUpSequences, KeepingViewsAreHitTestedInWindowCoordinatesAndDropOutWhenGone) {
  WakeUpWindow w;
  struct Hit {
    QPointF at;
    bool inside;
  };
  for (const auto& hit : std::vector<Hit>{{{400, 470}, true}, {{0, 440}, true}, {{799, 499}, true},
                                          {{400, 439}, false}, {{785, 230}, false}, {{-1, 470}, false}}) {
    EXPECT_EQ(w.box->isMouseInKeepingView(hit.at), hit.inside) << hit.at.x() << "," << hit.at.y();
  }
  delete w.bar;
  w.bar = nullptr;
  EXPECT_FALSE(w.box->isMouseInKeepingView({400, 470})) << "a deleted bar keeps nothing awake";
}

TEST(WakeUpSequences, TheCanvasAndContainerTrackTheMouseOnceTheWindowAppears) {
  WakeUpWindow w;
  EXPECT_TRUE(w.container->hasMouseTracking());
  // A bare move through the window's input path reaches the box.
  w.run("source", 0);
  ASSERT_FALSE(w.shown());
  QMouseEvent move(QEvent::MouseMove, QPointF(400, 200), QPointF(400, 200), QPointF(400, 200), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  w.box->mouseMovedWith(move);
  EXPECT_TRUE(w.shown());
}

// What the other boxes of a window ask of its wake-up box.
class WakeUpRecorder : public ZQPlayerWakeUpBoxInterface {
 public:
  QList<QPointer<QWidget>>* wakeUpEffectViewMap() override { return nullptr; }
  void temporaryWakeUp() override { ++wakeUps; }
  int wakeUps = 0;
};

TEST(WakeUpCallers, VolumeSeekAndSpeedKeysWakeTheControlsWhenTheirPreferenceIsOne) {
  controlTestApp();
  ControlTestWindow window;
  auto engine = window.addEngine();
  engine->running = true;
  engine->playing = true;
  engine->engine->setDuration(600000);
  auto facade = window.make<ZQPlayerControlBox>();
  auto volume = window.make<ZQPlayerVolumeBox>();
  auto progress = window.make<ZQPlayerProgressBox>();
  auto speed = window.make<ZQPlayerSpeedBox>();
  auto recorder = std::make_shared<WakeUpRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerWakeUpBoxInterface>(recorder, window.id);
  using Codes = ZQPlayerHardwareEvent::KeyCodes;
  struct Case {
    const char* preference;
    std::shared_ptr<ZQPlayerHardwareEvent> box;
    Codes keys;
  };
  const std::vector<Case> cases = {
      {"volumeHideControlsKey", volume, Codes{126}},
      {"seekHideControlsKey", progress, Codes{123}},
      {"speedHideControlsKey", speed, Codes{55, 126}},
  };
  for (const auto& c : cases) {
    for (const std::int64_t setting : {1, 0}) {
      ZQPreference::defaults().set(c.preference, setting);
      recorder->wakeUps = 0;
      EXPECT_TRUE(c.box->virtualKeyDownWithFlagKeyCode(c.keys)) << c.preference;
      EXPECT_EQ(recorder->wakeUps, setting == 1 ? 1 : 0) << c.preference << " = " << setting;
    }
    ZQPreference::defaults().set(c.preference, std::int64_t{1});
  }
}

}  // namespace
