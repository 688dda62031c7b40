// Player windows on a real X server: the module opens, reuses and releases them through the
// scene; ids come from the process-wide counter; the view life cycle reaches every box in order;
// releasing a window removes exactly its bus keys; mouse and wheel events reach the input hub.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Module/ZQPlayerAppDelegate.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"
#include "Business/Player/ViewController/ZQPlayerViewController.h"
#include "Corvex/AppleEventTracker.h"
#include "Business/Player/WindowController/ZQPlayerWindowController.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerAppEvent.h"
#include "Business/Protocols/ZQPlayerHardwareInterface.h"
#include "Business/Protocols/ZQPlayerOpenFileBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/UIKit/Menu/ZQMainMenu.h"
#include "Platform/Defaults/UserDefaults.h"
#include "PlayerTestSupport.h"

namespace {

// Only these boxes exist in this process; the others of the list are skipped.
const std::vector<std::string> kBuiltBoxes = {"ZQPlayerWakeUpBox", "ZQPlayerOpenFileBox", "ZQPlayerHardwareBox",
                                              "ZQDownloadGuideBox"};

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    playerTestSetUpProcess("player_window_test");
    registerRecordingBoxes(kBuiltBoxes);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

std::vector<std::string> journalOf(const std::string& windowId) {
  std::vector<std::string> lines;
  for (const auto& line : playerJournal()) {
    auto at = line.find('@');
    auto colon = line.find(':', at);
    if (line.substr(at + 1, colon - at - 1) == windowId) lines.push_back(line.substr(0, at) + line.substr(colon));
  }
  return lines;
}

std::vector<std::string> keysEndingIn(const std::string& windowId) {
  std::vector<std::string> found;
  const std::string suffix = "/" + windowId;
  for (const auto& key : ZQDelegateManager::keys()) {
    if (key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found.push_back(key);
    }
  }
  return found;
}

class PlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zq::platform::UserDefaults::standard().set(ZQPlayerAppDelegate::kPrefKeyOpenFileInNewWindow, true);
    ZQPlayerAppDelegate::setLastWindowClosedReporter([this] { ++lastWindowClosedReports; });
    module = std::make_shared<ZQPlayerAppDelegate>();
    module->init();
    playerJournal().clear();
  }
  void TearDown() override {
    module->applicationShouldTerminate();
    module.reset();
    zq::platform::UserDefaults::standard().removeObject(ZQPlayerAppDelegate::kPrefKeyOpenFileInNewWindow);
  }

  std::shared_ptr<ZQPlayerWindowController> open() {
    module->createPlayerWindowIfNeeded();
    auto controller = module->windowControllerArray().back();
    EXPECT_TRUE(spinUntil([&] { return controller->window()->isVisible(); }));
    return controller;
  }

  static std::shared_ptr<ZQPlayerViewController> content(const std::shared_ptr<ZQPlayerWindowController>& c) {
    return std::dynamic_pointer_cast<ZQPlayerViewController>(c->contentViewController());
  }

  std::shared_ptr<ZQPlayerAppDelegate> module;
  int lastWindowClosedReports = 0;
};

TEST_F(PlayerWindowTest, EachWindowHasItsOwnIdSharedByItsControllersBoxesAndLayers) {
  auto first = open();
  auto second = open();
  const std::string id1 = first->windowId();
  const std::string id2 = second->windowId();
  EXPECT_NE(id1, id2);
  for (const auto& [controller, id] : {std::pair{first, id1}, std::pair{second, id2}}) {
    EXPECT_EQ(controller->customId(), id);
    EXPECT_NO_THROW(std::stoll(id)) << "decimal text of the counter";
    auto player = content(controller);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->id(), id);
    EXPECT_EQ(player->boxManager()->id(), id);
    EXPECT_EQ(player->UIManager(), controller->UIManager());
    EXPECT_EQ(controller->UIManager()->id, id);
    EXPECT_EQ(controller->UIManager()->videoLayout->id, id);
    EXPECT_EQ(ZQDelegateManager::first<ZQPlayerWindowInterface>(id).get(),
              static_cast<ZQPlayerWindowInterface*>(controller.get()));
    EXPECT_EQ(player->boxManager()->boxArray().size(), kBuiltBoxes.size());
    for (const auto& box : player->boxManager()->boxArray()) {
      EXPECT_EQ(std::dynamic_pointer_cast<ZQPlayerBaseBox>(box)->UIManager(), controller->UIManager());
    }
  }
  EXPECT_EQ(module->currentPlayerWindowController(), second);
}

TEST_F(PlayerWindowTest, LifeCycleMessagesReachEveryBoxInOrder) {
  auto controller = open();
  ASSERT_TRUE(spinUntil([&] {
    auto lines = journalOf(controller->windowId());
    return std::count(lines.begin(), lines.end(), kBuiltBoxes.back() + ":boxDidAppear") == 1;
  }));
  // Per box, its messages in the life cycle's order; per message, the boxes in list order.
  const std::vector<std::string> order = {"init", "boxLoadView", "boxDidLoad", "boxWillAppear", "boxDidAppear"};
  std::vector<std::string> expected;
  for (const auto& message : order) {
    for (const auto& box : kBuiltBoxes) expected.push_back(box + ":" + message);
  }
  std::vector<std::string> actual;
  for (const auto& line : journalOf(controller->windowId())) {
    if (line.find(":boxDidLayout") == std::string::npos) actual.push_back(line);
  }
  EXPECT_EQ(actual, expected);

  controller->window()->resize(1000, 600);
  EXPECT_TRUE(spinUntil([&] {
    auto lines = journalOf(controller->windowId());
    return std::find(lines.begin(), lines.end(), kBuiltBoxes.front() + ":boxDidLayout") != lines.end();
  }));
}

TEST_F(PlayerWindowTest, ReleasingAWindowRemovesExactlyItsKeysAndFreesItsBoxes) {
  auto first = open();
  auto second = open();
  const std::string id1 = first->windowId();
  const std::string id2 = second->windowId();
  ASSERT_FALSE(keysEndingIn(id1).empty());
  const auto secondKeys = keysEndingIn(id2);
  std::weak_ptr<ZQPlayerBoxProtocol> firstBox = content(first)->boxManager()->boxArray().front();
  playerJournal().clear();

  module->releasePlayerWindow(first);
  std::vector<std::string> terminated;
  for (const auto& box : kBuiltBoxes) terminated.push_back(box + ":boxWillAppTerminate");
  EXPECT_EQ(journalOf(id1), terminated);
  EXPECT_TRUE(journalOf(id2).empty()) << "the other window's boxes heard nothing";
  EXPECT_TRUE(keysEndingIn(id1).empty());
  EXPECT_EQ(keysEndingIn(id2), secondKeys);
  EXPECT_EQ(module->windowControllerArray().size(), 1u);
  EXPECT_EQ(lastWindowClosedReports, 0);

  first.reset();
  EXPECT_TRUE(spinUntil([&] { return firstBox.expired(); })) << "the released window's boxes go with it";
}

TEST_F(PlayerWindowTest, UserCloseLeavesTheListOnlyAndTheLastOneIsReported) {
  auto first = open();
  auto second = open();
  const std::string id1 = first->windowId();
  first->window()->close();
  EXPECT_EQ(module->windowControllerArray().size(), 1u);
  EXPECT_FALSE(keysEndingIn(id1).empty()) << "the keys stay until the boxes are freed";
  second->window()->close();
  EXPECT_TRUE(module->windowControllerArray().empty());
  EXPECT_TRUE(spinUntil([&] { return lastWindowClosedReports == 1; }));
}

class RecordingOpenFileBox : public ZQPlayerOpenFileBoxInterface {
 public:
  void showOpenPanel() override {}
  void openFiles(const std::vector<std::string>& files) override {
    opened.insert(opened.end(), files.begin(), files.end());
    batches.push_back(files);
  }
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> batches;
};

TEST_F(PlayerWindowTest, OpenedFilesGetANewWindowOrGoToTheNewestOne) {
  module->applicationDidFinishLaunching();
  ASSERT_EQ(module->windowControllerArray().size(), 1u);
  // Every window made from now on gets an open-file box listening under its id.
  std::vector<std::shared_ptr<RecordingOpenFileBox>> boxes;
  const auto listen = [&] {
    auto box = std::make_shared<RecordingOpenFileBox>();
    ZQDelegateManager::registerListener<ZQPlayerOpenFileBoxInterface>(
        box, module->windowControllerArray().back()->windowId());
    boxes.push_back(box);
  };
  listen();
  const std::string launched = module->windowControllerArray().back()->windowId();

  // With "openFileInNewWindow" on, a second window opens for the file.
  EXPECT_EQ(module->applicationOpenFile("/media/one.mp4"), true);
  ASSERT_EQ(module->windowControllerArray().size(), 2u);
  listen();
  content(module->windowControllerArray().back())->openFile("/media/two.mp4");
  EXPECT_EQ(boxes[1]->opened, std::vector<std::string>{"/media/two.mp4"});
  EXPECT_EQ(module->windowControllerArray().front()->windowId(), launched);

  // With it off, the newest window takes the file as it is (its place and size kept) and the
  // older ones are released.
  zq::platform::UserDefaults::standard().set(ZQPlayerAppDelegate::kPrefKeyOpenFileInNewWindow, false);
  const std::string newest = module->windowControllerArray().back()->windowId();
  const QRect placed(120, 90, 700, 420);
  module->windowControllerArray().back()->window()->setGeometry(placed);
  EXPECT_EQ(module->applicationOpenFile("/media/three.mp4"), true);
  ASSERT_EQ(module->windowControllerArray().size(), 1u);
  EXPECT_EQ(module->windowControllerArray().front()->windowId(), newest);
  EXPECT_EQ(module->windowControllerArray().front()->window()->geometry().size(), placed.size());
  EXPECT_EQ(boxes[1]->opened, (std::vector<std::string>{"/media/two.mp4", "/media/three.mp4"}));
  EXPECT_TRUE(keysEndingIn(launched).empty());
  // Several files of one request reach the one window together.
  EXPECT_EQ(module->applicationOpenFiles({"/media/a.mp4", "/media/b.mp4"}), true);
  ASSERT_EQ(module->windowControllerArray().size(), 1u);
  EXPECT_EQ(boxes[1]->batches.back(), (std::vector<std::string>{"/media/a.mp4", "/media/b.mp4"}));
  module->createPlayerWindowIfNeeded();
  EXPECT_EQ(module->windowControllerArray().size(), 1u) << "one window is reused while the setting is off";
}

struct ReopenListener : ZQPlayerAppEvent {
  void windowDidReopen() override { ++count; }
  int count = 0;
};

TEST_F(PlayerWindowTest, ReopenCreatesAWindowOrShowsAllAndTellsTheListeners) {
  auto listener = std::make_shared<ReopenListener>();
  ZQDelegateManager::registerListener<ZQPlayerAppEvent>(listener);
  EXPECT_EQ(module->applicationShouldHandleReopen(false), true);
  EXPECT_EQ(module->windowControllerArray().size(), 1u);
  EXPECT_EQ(listener->count, 0);
  module->windowControllerArray().front()->window()->hide();
  EXPECT_EQ(module->applicationShouldHandleReopen(false), true);
  EXPECT_TRUE(module->windowControllerArray().front()->window()->isVisible());
  EXPECT_EQ(listener->count, 1);
}

TEST_F(PlayerWindowTest, TerminationReachesEveryBoxOnceAndTheLastWindowAnswerFollowsTheSetting) {
  open();
  open();
  playerJournal().clear();
  module->applicationWillTerminate();
  EXPECT_EQ(playerJournal().size(), 2 * kBuiltBoxes.size());
  playerJournal().clear();
  EXPECT_EQ(module->applicationShouldTerminate(), zq::platform::TerminateReply::terminateNow);
  EXPECT_EQ(playerJournal().size(), 2 * kBuiltBoxes.size());
  EXPECT_TRUE(module->windowControllerArray().empty());
  playerJournal().clear();
  module->applicationWillTerminate();
  EXPECT_TRUE(playerJournal().empty()) << "no second boxWillAppTerminate";

  int cleared = 0;
  ZQPlayerAppDelegate::setRecentDocumentsClearer([&] { ++cleared; });
  auto& defaults = zq::platform::UserDefaults::standard();
  for (bool dockerShow : {false, true}) {
    defaults.set(ZQPlayerAppDelegate::kPrefDockerShow, dockerShow);
    defaults.set(ZQPlayerAppDelegate::kPrefCloseClearRecentFile, dockerShow);
    EXPECT_EQ(module->applicationShouldTerminateAfterLastWindowClosed(), !dockerShow);
  }
  EXPECT_EQ(cleared, 1);
  defaults.removeObject(ZQPlayerAppDelegate::kPrefDockerShow);
  defaults.removeObject(ZQPlayerAppDelegate::kPrefCloseClearRecentFile);
  ZQPlayerAppDelegate::setRecentDocumentsClearer([] {});
}

class RecordingHub : public ZQPlayerHardwareInterface {
 public:
  void leftMouseDown(QMouseEvent&) override { calls.push_back("leftMouseDown"); }
  void leftMouseUp(QMouseEvent&) override { calls.push_back("leftMouseUp"); }
  void rightMouseDown(QMouseEvent&) override { calls.push_back("rightMouseDown"); }
  void rightMouseUp(QMouseEvent&) override { calls.push_back("rightMouseUp"); }
  void mouseEntered(QEvent&) override {}
  void mouseExited(QEvent&) override {}
  void mouseMoved(QMouseEvent&) override { calls.push_back("mouseMoved"); }
  void mouseDragged(QMouseEvent&) override { calls.push_back("mouseDragged"); }
  void scrollWheel(QWheelEvent&) override { calls.push_back("scrollWheel"); }
  std::vector<std::string> calls;
};

TEST_F(PlayerWindowTest, MouseAndWheelEventsOfTheWindowReachItsInputHubOnce) {
  auto controller = open();
  auto other = open();
  auto hub = std::make_shared<RecordingHub>();
  auto otherHub = std::make_shared<RecordingHub>();
  ZQDelegateManager::registerListener<ZQPlayerHardwareInterface>(hub, controller->windowId());
  ZQDelegateManager::registerListener<ZQPlayerHardwareInterface>(otherHub, other->windowId());
  controller->setEnableMovableByDragging(false);  // no system move in the middle of the test

  // Into the topmost layer, which lets the pointer through to the layers below.
  QWidget* target = controller->UIManager()->containerLayout->childAt(480, 270);
  ASSERT_NE(target, nullptr);
  QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(target, QPoint(30, 30));
  QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // As the window system delivers it (sendEvent would mark it synthesized).
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(target, &wheel);

  std::vector<std::string> withoutMoves;
  for (const auto& call : hub->calls) {
    if (call != "mouseMoved") withoutMoves.push_back(call);
  }
  EXPECT_EQ(withoutMoves, (std::vector<std::string>{"leftMouseDown", "mouseDragged", "leftMouseUp", "rightMouseDown",
                                                    "rightMouseUp", "scrollWheel"}));
  EXPECT_TRUE(otherHub->calls.empty());
}

TEST_F(PlayerWindowTest, OneTrackerHearsWhenEveryWindowAppeared) {
  open();
  auto* tracker = zqPlayerEventTracker();
  ASSERT_NE(tracker, nullptr);
  const auto starts = [&] {
    int n = 0;
    for (const auto& e : tracker->events()) n += e.event == "base" && e.ea == "app_startup" && e.ck1 == "time";
    return n;
  };
  ASSERT_TRUE(spinUntil([&] { return starts() >= 1; }));
  const int before = starts();
  open();
  EXPECT_EQ(zqPlayerEventTracker(), tracker) << "the second window makes no second tracker";
  EXPECT_TRUE(spinUntil([&] { return starts() > before; }));
  EXPECT_GE(std::stoll(tracker->events().back().cv1), 0);
}

TEST(PlayerViewControllerTiming, BothInstantsAreRoundedToWholeMillisecondsFirst) {
  using namespace std::chrono;
  const system_clock::time_point base{};
  struct Case {
    double beginMs;
    double nowMs;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {
      {1000.6, 2235.0, 1234},  // 1234.4 apart: the begin rounds up
      {1000.4, 2234.8, 1235},  // 1234.4 apart: the end rounds up
      {5.0, 5.0, 0},
  };
  for (const auto& c : cases) {
    const auto at = [&](double ms) { return base + duration_cast<system_clock::duration>(duration<double, std::milli>(ms)); };
    EXPECT_EQ(ZQPlayerViewController::elapsedMilliseconds(at(c.beginMs), at(c.nowMs)), c.expected) << c.beginMs;
  }
}

struct WindowEventRecorder : ZQPlayerWindowEvent {
  void playerWindowWillResize(QWidget*, const QSize& size) override { sizes.push_back(size); }
  void playerWindowWillEnterFullScreen() override { order.push_back("willEnter"); }
  void playerWindowStartCustomAnimationToEnterFullScreen(QWidget*, QScreen*, double) override {
    order.push_back("animateEnter");
  }
  void playerWindowDidEnterFullScreen() override { order.push_back("didEnter"); }
  void playerWindowWillExitFullScreen() override { order.push_back("willExit"); }
  void playerWindowStartCustomAnimationToExitFullScreen(QWidget*, const QRect& frame, double) override {
    order.push_back("animateExit");
    exitFrames.push_back(frame);
  }
  void playerWindowDidExitFullScreen() override { order.push_back("didExit"); }
  std::vector<std::string> order;
  std::vector<QRect> exitFrames;
  void playerWindowSwitchMiniMode(bool mini) override { switches.push_back(mini); }
  void playerWindowWiilClose() override { ++closes; }
  std::vector<QSize> sizes;
  std::vector<bool> switches;
  int closes = 0;
};

TEST_F(PlayerWindowTest, ResizesAnnounceThemselvesAndMiniModeSwitchesOnlyOnAChange) {
  auto controller = open();
  QWidget* window = controller->window();
  EXPECT_EQ(window->size(), QSize(960, 540));
  EXPECT_FALSE(controller->isMiniMode());
  auto recorder = std::make_shared<WindowEventRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerWindowEvent>(recorder, controller->windowId());

  struct Step {
    QSize size;
    bool miniAfter;
  };
  const std::vector<Step> steps = {
      {{826, 381}, false}, {{826, 380}, true}, {{825, 600}, true}, {{800, 600}, true}, {{900, 500}, false},
  };
  for (const auto& step : steps) {
    controller->setWindowFrame(QRect(window->pos(), step.size));
    ASSERT_TRUE(spinUntil([&] { return !recorder->sizes.empty() && recorder->sizes.back() == step.size; }))
        << step.size.width() << "x" << step.size.height();
    EXPECT_EQ(controller->isMiniMode(), step.miniAfter) << step.size.width() << "x" << step.size.height();
    EXPECT_EQ(controller->UIManager()->priorWindowedFrame->size(), step.size);
  }
  EXPECT_EQ(recorder->switches, (std::vector<bool>{true, false})) << "three small sizes in a row switch once";

  window->close();
  EXPECT_EQ(recorder->closes, 1);
}

TEST_F(PlayerWindowTest, AnAnimatedFrameChangeIsAnnouncedOnceWithItsEndSize) {
  auto controller = open();
  QWidget* window = controller->window();
  auto recorder = std::make_shared<WindowEventRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerWindowEvent>(recorder, controller->windowId());
  const QRect target(window->pos(), QSize(700, 360));
  controller->updateWindowFrameAnimated(target);
  ASSERT_TRUE(spinUntil([&] { return window->size() == target.size(); }));
  // The animation's last steps are delivered: let them all arrive.
  QTest::qWait(300);
  EXPECT_EQ(recorder->sizes, std::vector<QSize>{target.size()});
  EXPECT_EQ(recorder->switches, std::vector<bool>{true}) << "the small end size switches to mini mode once";
  // Resizes after the animation are heard again.
  controller->setWindowFrame(QRect(window->pos(), QSize(960, 540)));
  ASSERT_TRUE(spinUntil([&] { return recorder->sizes.size() == 2; }));
  EXPECT_EQ(recorder->sizes.back(), QSize(960, 540));
}

TEST_F(PlayerWindowTest, AnAnimatedFrameChangeKeepsTheContentBelowTheMenuBar) {
  ZQMainMenu::setBuilder([](QMenuBar* bar) { bar->addMenu("File"); });
  auto controller = open();
  QWidget* window = controller->window();
  QMenuBar* bar = ZQMainMenu::menuBarOf(window);
  ASSERT_NE(bar, nullptr);
  QWidget* view = content(controller)->view();
  const auto below = [&] {
    return QRect(0, bar->height(), window->width(), window->height() - bar->height());
  };
  ASSERT_TRUE(spinUntil([&] { return bar->height() > 0 && view->geometry() == below(); }));
  // A new size, then the size the window already has (a second medium of the same shape).
  for (const QSize size : {QSize(900, 520), QSize(900, 520)}) {
    controller->updateWindowFrameAnimated(QRect(window->pos(), size));
    ASSERT_TRUE(spinUntil([&] { return window->size() == size; }));
    QTest::qWait(300);
    EXPECT_EQ(view->geometry(), below()) << size.width() << "x" << size.height();
  }
  ZQMainMenu::setBuilder(nullptr);
}

TEST_F(PlayerWindowTest, FullScreenAndBackTellTheBoxesInOrderAndReturnToTheFrame) {
  auto controller = open();
  QWidget* window = controller->window();
  const QRect windowed = window->geometry();
  auto recorder = std::make_shared<WindowEventRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerWindowEvent>(recorder, controller->windowId());
  controller->toggleFullScreen();
  ASSERT_TRUE(spinUntil([&] { return controller->isFullScreen(); }));
  EXPECT_EQ(recorder->order, (std::vector<std::string>{"willEnter", "animateEnter", "didEnter"}));
  EXPECT_EQ(controller->windowFrame(), windowed);
  controller->toggleFullScreen();
  ASSERT_TRUE(spinUntil([&] { return !controller->isFullScreen() && window->geometry() == windowed; }));
  EXPECT_EQ(recorder->order, (std::vector<std::string>{"willEnter", "animateEnter", "didEnter", "willExit",
                                                       "animateExit", "didExit"}));
  EXPECT_EQ(recorder->exitFrames, std::vector<QRect>{windowed});
}

TEST_F(PlayerWindowTest, AlwaysOnTopIsTheWindowsOwnFlagAndKeepsItShown) {
  auto controller = open();
  QWidget* window = controller->window();
  for (const bool onTop : {true, true, false}) {
    controller->setAlwaysOnTop(onTop);
    EXPECT_EQ(controller->alwaysOnTop(), onTop);
    EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    EXPECT_TRUE(spinUntil([&] { return window->isVisible(); }));
  }
  EXPECT_FALSE(controller->supportTouchBar());
  controller->updateTouchBar(nullptr);  // nothing to install it in
}

}  // namespace
