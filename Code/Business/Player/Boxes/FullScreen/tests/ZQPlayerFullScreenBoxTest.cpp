// The full-screen box of a window whose engine box is the real one in front of the scriptable
// engine: which keys it takes, the switch with and without the engine's snapshot, stay-on-top
// given back, the pauses around miniaturising and focus, the first medium opening in full
// screen, scaling steps and their intervals, and fitting the window to a video.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "Business/Player/Boxes/FullScreen/ZQPlayerMagnificationRecognizer.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/FullScreen/ZQPlayerFullScreenBox.h"
#include "Business/Player/Boxes/PlayerEngine/tests/EngineBoxTestSupport.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "zqtest/TempDir.h"

using Corvex::FakeCorvex;

namespace {

// The window controller as far as full screen goes: a switch flips the flag and sends the
// events a real switch sends, in order.
class FullScreenWindow : public ZQPlayerWindowInterfaceStub {
 public:
  explicit FullScreenWindow(std::shared_ptr<ZQPlayerUIManager> ui) : ui_(std::move(ui)) {}
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return ui_; }
  bool isFullScreen() override { return full; }
  bool alwaysOnTop() override { return onTop; }
  void setAlwaysOnTop(bool on) override {
    onTop = on;
    log.push_back(std::string("onTop:") + (on ? "1" : "0"));
  }
  QRect windowFrame() override { return frame; }
  void setWindowFrame(const QRect& f) override {
    frame = f;
    log.push_back("setFrame");
  }
  void updateWindowFrameAnimated(const QRect& f) override {
    frame = f;
    log.push_back("animateFrame");
  }
  void toggleFullScreen() override {
    log.push_back("toggle");
    auto send = [this](auto&& call) {
      const auto listeners = ZQDelegateManager::delegates<ZQPlayerWindowEvent>(id);
      for (const auto& l : listeners.value_or(std::vector<std::shared_ptr<ZQPlayerWindowEvent>>{})) call(*l);
    };
    if (!full) {
      send([](ZQPlayerWindowEvent& l) { l.playerWindowWillEnterFullScreen(); });
      full = true;
      send([](ZQPlayerWindowEvent& l) { l.playerWindowStartCustomAnimationToEnterFullScreen(nullptr, nullptr, 0.05); });
      send([](ZQPlayerWindowEvent& l) { l.playerWindowDidEnterFullScreen(); });
    } else {
      send([](ZQPlayerWindowEvent& l) { l.playerWindowWillExitFullScreen(); });
      full = false;
      send([](ZQPlayerWindowEvent& l) { l.playerWindowStartCustomAnimationToExitFullScreen(nullptr, {}, 0.05); });
      send([](ZQPlayerWindowEvent& l) { l.playerWindowDidExitFullScreen(); });
    }
  }
  int toggles() const { return static_cast<int>(std::count(log.begin(), log.end(), "toggle")); }

  std::string id;
  bool full = false;
  bool onTop = false;
  QRect frame{100, 100, 1000, 562};
  std::vector<std::string> log;

 private:
  std::shared_ptr<ZQPlayerUIManager> ui_;
};

class Facade : public ZQPlayerControlBoxInterface {
 public:
  void pausePlay(bool pause) override {
    calls.push_back(pause ? "pause" : "resume");
    playing = !pause;
  }
  bool isPlaying() override { return playing; }
  void stop(bool) override {}
  bool playing = true;
  std::vector<std::string> calls;
};

struct Window {
  Window() : id("fullscreen-window-" + std::to_string(++counter)) {
    container = std::make_unique<QWidget>();
    container->resize(1000, 562);
    container->setMinimumSize(500, 281);
    ui = std::make_shared<ZQPlayerUIManager>();
    ui->setupLayers(container.get());  // never shown: the canvas is an OpenGL widget
    ui->containerLayout = container.get();
    ui->id = id;
    ui->videoLayout->id = id;
    window = std::make_shared<FullScreenWindow>(ui);
    window->id = id;
    ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(window, id);
    facade = std::make_shared<Facade>();
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, id);
    manager = std::make_shared<ZQPlayerBoxManager>();
    manager->init(id);  // makes the real engine box, the one box this process knows
    for (const auto& made : manager->boxArray()) {
      if (auto found = std::dynamic_pointer_cast<ZQPlayerEngineBox>(made)) engine = found;
    }
    box = std::make_shared<ZQPlayerFullScreenBox>();
    box->init({{"id", id}, {"boxManager", manager}});
    box->setClock([this] { return clockMs; });
    box->boxLoadView();
    box->boxDidAppear();
  }
  ~Window() {
    box.reset();
    engine.reset();
    settle();
    ZQDelegateManager::unregisterAll(id);
  }
  // The window's engine box with a medium of the given kind playing on the scriptable engine.
  void playVideo(bool video = true) {
    ASSERT_TRUE(engine);
    const auto path = media / (video ? "clip.mp4" : "song.mp3");
    std::ofstream(path) << "media";
    engine->playPath(path.string(), true);
    ASSERT_TRUE(settleUntil([&] { return fake() && engine->isRunning(); }));
    if (!video) ASSERT_TRUE(settleUntil([&] { return engine->mediaAVType().has_value(); }));
  }
  std::shared_ptr<FakeCorvex> fake() const {
    return engine ? std::dynamic_pointer_cast<FakeCorvex>(engine->player()) : nullptr;
  }

  static inline int counter = 0;
  zqtest::TempDir media;
  std::string id;
  std::unique_ptr<QWidget> container;
  std::shared_ptr<ZQPlayerUIManager> ui;
  std::shared_ptr<FullScreenWindow> window;
  std::shared_ptr<Facade> facade;
  std::shared_ptr<ZQPlayerBoxManager> manager;
  std::shared_ptr<ZQPlayerFullScreenBox> box;
  std::shared_ptr<ZQPlayerEngineBox> engine;
  double clockMs = 100000;
};

class FullScreenBox : public ::testing::Test {
 protected:
  EngineTestEnvironment environment;
};

TEST_F(FullScreenBox, TheKeysAreTakenOnlyWhereTheyAct) {
  Window w;
  struct Case {
    std::vector<std::uint16_t> codes;
    bool full;
    bool handled;
    int toggles;
  };
  const std::vector<Case> cases = {
      {{53}, false, false, 0},     // Esc outside full screen is left to others
      {{53}, true, true, 1},       // and leaves it inside
      {{55, 36}, false, true, 1},  // Cmd+Return enters
      {{55, 36}, true, false, 0},  // and is left alone inside
      {{55, 24}, false, true, 0},  // the scale keys are always taken
      {{55, 27}, true, true, 1},   // and a shrink that fits the screen leaves full screen
      {{49}, false, false, 0},
  };
  for (const auto& c : cases) {
    w.window->full = c.full;
    w.window->log.clear();
    w.clockMs += 10000;
    EXPECT_EQ(w.box->handleKeys(c.codes), c.handled) << c.codes.back() << " full " << c.full;
    EXPECT_EQ(w.window->toggles(), c.toggles) << c.codes.back() << " full " << c.full;
  }
}

TEST_F(FullScreenBox, WithoutAnEngineObjectTheSwitchHappensAtOnceAndStayOnTopComesBack) {
  Window w;
  w.window->onTop = true;
  w.box->toggleFullScreen();
  EXPECT_EQ(w.window->log, (std::vector<std::string>{"onTop:0", "toggle", "onTop:1"}));
  EXPECT_TRUE(w.box->isFullScreen());
  EXPECT_TRUE(w.window->onTop);
}

TEST_F(FullScreenBox, AnEngineThatNeverAnswersDelaysTheSwitchOnlyBriefly) {
  Window w;
  w.playVideo();
  w.fake()->clearCalls();
  w.box->toggleFullScreen();
  EXPECT_TRUE(w.fake()->called("takePicture:" + ZQPlayerFullScreenBox::snapshotPath())) << "a snapshot was asked for";
  EXPECT_EQ(w.window->toggles(), 0) << "the switch waits a moment for the picture";
  w.box->toggleFullScreen();  // pressed again meanwhile
  EXPECT_TRUE(settleUntil([&] { return w.window->toggles() == 1; })) << "and then goes ahead without it";
  EXPECT_TRUE(w.window->full);
  w.engine->didTokenPicture();  // a late answer switches nothing
  w.engine->didTokenPicture();
  // Long enough for a second wait to have run out, had the second request been taken.
  QElapsedTimer spin;
  spin.start();
  while (spin.elapsed() < 3 * ZQPlayerFullScreenBox::kSnapshotWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(w.window->toggles(), 1) << "a request made while one waits switches nothing more";
}

TEST_F(FullScreenBox, AnAnsweredSnapshotSwitchesAtOnceAndCoversTheVideoUntilTheAnimationEnds) {
  Window w;
  w.playVideo();
  w.box->toggleFullScreen();
  QImage picture(64, 36, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(ZQPlayerFullScreenBox::snapshotPath()), "PNG"));
  w.engine->didTokenPicture();
  EXPECT_EQ(w.window->toggles(), 1) << "the answer switches at once";
  EXPECT_FALSE(w.box->snapshotImageView()->isHidden()) << "the snapshot shows during the animation";
  EXPECT_FALSE(w.box->snapshotImageView()->image().isNull());
  EXPECT_TRUE(settleUntil([&] { return w.box->snapshotImageView()->isHidden(); }));
  EXPECT_FALSE(std::filesystem::exists(ZQPlayerFullScreenBox::snapshotPath())) << "the file goes with it";
  settle();
  EXPECT_EQ(w.window->toggles(), 1) << "the wait's end does not switch a second time";
}

TEST_F(FullScreenBox, SoundOnlyMediaSwitchWithoutWaiting) {
  Window w;
  w.playVideo(false);
  if (w.engine->mediaAVType() == ZQMediaAVType::Audio) {
    w.box->toggleFullScreen();
    EXPECT_EQ(w.window->toggles(), 1);
  }
}

TEST_F(FullScreenBox, PausesFollowTheWindowOnlyWhenAskedAndOnlyUndoTheirOwn) {
  Window w;
  auto& store = ZQPreference::defaults();
  store.set("autoPlayPauseWhenToNormal", true);
  store.set("autoPlayPauseWhenToWindowFocuse", false);
  w.box->playerWindowWillMiniaturize();
  EXPECT_TRUE(w.box->isPausedDueToMiniaturization());
  w.box->playerWindowDidDeminiaturize();
  EXPECT_FALSE(w.box->isPausedDueToMiniaturization());
  EXPECT_EQ(w.facade->calls, (std::vector<std::string>{"pause", "resume"}));

  w.facade->calls.clear();
  w.facade->playing = false;  // paused by the user
  w.box->playerWindowWillMiniaturize();
  w.box->playerWindowDidDeminiaturize();
  EXPECT_TRUE(w.facade->calls.empty()) << "a medium the user paused stays paused";

  w.facade->playing = true;
  w.box->playerWindowDidResignKey();
  w.box->playerWindowDidBecomeKey();
  EXPECT_TRUE(w.facade->calls.empty()) << "the focus preference is off";

  store.set("autoPlayWhenToEntryFullscreen", true);
  store.set("autoPauseWhenToExitFullscreen", true);
  w.box->toggleFullScreen();
  w.box->toggleFullScreen();
  EXPECT_EQ(w.facade->calls, (std::vector<std::string>{"resume", "pause"}));
}

TEST_F(FullScreenBox, OnlyTheFirstMediumOpensInFullScreen) {
  Window w;
  w.box->onPlayerSourceWillChanged();
  EXPECT_TRUE(w.box->shouldEnterFullScreenWhenFirstPlay()) << "with the preference off the flag stays";
  ZQPreference::defaults().set("openMediaToFullScreen", true);
  w.box->onPlayerSourceWillChanged();
  w.box->onPlayerSourceWillChanged();
  EXPECT_EQ(w.window->toggles(), 1);
  EXPECT_FALSE(w.box->shouldEnterFullScreenWhenFirstPlay());
}

TEST_F(FullScreenBox, ScaleStepsResizeUntilTheScreenAndRestAfterASwitch) {
  Window w;
  ASSERT_TRUE(w.box->currentMinSize() && w.box->currentMaxSize()) << "limits exist once the window appeared";
  w.window->frame = QRect(10, 10, 600, 338);
  const auto expected = ZQPlayerFullScreenRules::scaledWindowFrame(QRectF(w.window->frame), 0.02, 16.0 / 9.0,
                                                                   w.box->currentMinSize(), w.box->currentMaxSize());
  ASSERT_TRUE(expected);
  w.box->handleKeys({55, 24});
  EXPECT_EQ(w.window->frame, expected->toRect());
  EXPECT_EQ(w.window->frame.center(), QRect(10, 10, 600, 338).center());
  // A frame reaching the screen's width switches to full screen instead.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  w.box->applyWindowFrame(QRectF(0, 0, screen.width(), 300), ZQPlayerFullScreenBox::ScaleDirection::grow, 500);
  EXPECT_EQ(w.window->toggles(), 1);
  EXPECT_TRUE(w.box->isFullScreen());
  // Within 500 ms nothing more happens; after it a fitting shrink leaves full screen.
  w.clockMs += 400;
  w.box->applyWindowFrame(QRectF(0, 0, 100, 100), ZQPlayerFullScreenBox::ScaleDirection::shrink, 500);
  EXPECT_EQ(w.window->toggles(), 1);
  w.clockMs += 200;
  w.box->applyWindowFrame(QRectF(0, 0, 100, 100), ZQPlayerFullScreenBox::ScaleDirection::shrink, 500);
  EXPECT_EQ(w.window->toggles(), 2);
  EXPECT_FALSE(w.box->magnificationGestureRecognizer()->isEnabled()) << "the pinch rests after a switch";
  EXPECT_TRUE(settleUntil([&] { return w.box->magnificationGestureRecognizer()->isEnabled(); }));
  // A small pinch only resizes.
  w.clockMs += 2000;
  w.window->log.clear();
  auto* pinch = w.box->magnificationGestureRecognizer();
  pinch->begin();
  pinch->change(0.01);
  EXPECT_EQ(w.window->log, (std::vector<std::string>{"setFrame"}));
}

TEST_F(FullScreenBox, AVideoHeaderFitsTheWindowAndTheEngineWhenAsked) {
  Window w;
  w.playVideo();
  ZQPreference::defaults().set("adaptWindowSizeToResolutionkey", true);
  w.window->frame = QRect(100, 100, 600, 400);
  w.fake()->clearCalls();
  Corvex::CXVideoHeader header;
  header.width = 1920;
  header.height = 1080;
  w.box->onVideoHeaderDidOccured(header);
  // ceil(600 / 1.777...) = 338, an even change of -62; the centre stays.
  EXPECT_EQ(w.window->frame, QRect(100, 131, 600, 338)) << "the width stays, the centre stays";
  const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
  EXPECT_TRUE(w.fake()->called("resize:" + std::to_string(static_cast<int>(600 * scale)) + ":" +
                               std::to_string(static_cast<int>(338 * scale))));
  EXPECT_DOUBLE_EQ(w.ui->videoLayout->videoAspect, 1920.0 / 1080.0);

  w.window->log.clear();
  header.height = 0;
  w.box->onVideoHeaderDidOccured(header);
  EXPECT_TRUE(w.window->log.empty()) << "a header without a height changes nothing";
  EXPECT_DOUBLE_EQ(w.box->nonFullScreenAspect(), 1920.0 / 1080.0);
  w.box->learnAspect(QSizeF(800, 0));
  EXPECT_DOUBLE_EQ(w.box->nonFullScreenAspect(), 1920.0 / 1080.0) << "nor does a window without a height";
}

TEST_F(FullScreenBox, ADoubleClickSwitchesOnlyOnTheVideoNotOnAControl) {
  // A shown window offscreen holds no OpenGL canvas: a container, the controls layer and a button.
  const std::string id = "fullscreen-click-window";
  QWidget container;
  container.resize(800, 450);
  auto ui = std::make_shared<ZQPlayerUIManager>();
  ui->containerLayout = &container;
  ui->attachLayout = new ZQPlayerAttachLayoutView(&container);
  ui->attachLayout->setGeometry(0, 0, 800, 450);
  auto* button = new QPushButton("control", ui->attachLayout);
  button->setGeometry(700, 400, 80, 30);
  container.show();
  auto window = std::make_shared<FullScreenWindow>(ui);
  window->id = id;
  ZQDelegateManager::registerListener<ZQPlayerWindowInterface>(window, id);
  auto manager = std::make_shared<ZQPlayerBoxManager>();
  manager->init(id);
  auto box = std::make_shared<ZQPlayerFullScreenBox>();
  box->init({{"id", id}, {"boxManager", manager}});
  // The layer answers for its controls once its mask has followed them.
  ASSERT_TRUE(settleUntil([&] { return ui->attachLayout->mask().contains(QPoint(740, 415)); }));
  struct Case {
    const char* name;
    QPoint at;
    bool toggles;
  };
  for (const auto& c : std::vector<Case>{{"the video", {300, 200}, true}, {"a control", {740, 415}, false}}) {
    window->log.clear();
    const QPoint global = container.mapToGlobal(c.at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.at), QPointF(c.at), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(c.at), QPointF(c.at), QPointF(global), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c.at), QPointF(c.at), QPointF(global), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    box->leftMouseDownWith(press);
    box->leftMouseUpWith(release);
    EXPECT_EQ(window->toggles(), 0) << c.name << ": a single click does not switch";
    box->leftMouseDownWith(second);
    box->leftMouseUpWith(release);
    EXPECT_EQ(window->toggles(), c.toggles ? 1 : 0) << c.name;
  }
  box.reset();
  settle();
  ZQDelegateManager::unregisterAll(id);
}

}  // namespace
