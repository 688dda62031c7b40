// The window base on a real Qt event loop: key-state and close events on the bus, global before
// per-window listeners, the close order, and silence after the window closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/UIKit/WindowController/ZQWindowControllerEvent.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

class WidgetsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "window_controller_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

std::vector<std::string>* gJournal = nullptr;

struct Recorder : ZQWindowControllerEvent {
  explicit Recorder(std::string name) : name(std::move(name)) {}
  void windowWillClose(QWidget* w) override { gJournal->push_back(name + ":close:" + w->objectName().toStdString()); }
  void windowDidBecomeKey(QWidget* w) override { gJournal->push_back(name + ":key:" + w->objectName().toStdString()); }
  void windowDidResignKey(QWidget* w) override { gJournal->push_back(name + ":resign:" + w->objectName().toStdString()); }
  std::string name;
};
struct Silent : ZQWindowControllerEvent {};

class TestWindowController : public ZQWindowController {
 public:
  std::string className() const override { return "TestWindowController"; }
  void windowWillClose() override { gJournal->push_back("hook"); }
};

template <class Condition>
bool spinUntil(Condition done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

bool contains(const std::vector<std::string>& journal, const std::string& line) {
  return std::find(journal.begin(), journal.end(), line) != journal.end();
}

class WindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gJournal = &journal;
    ZQSceneRegistry::registerScene("TestScene", ZQScene{[] { return std::make_shared<TestWindowController>(); },
                                                        [] { return std::make_shared<ZQViewController>(); }});
    a = open("A");
    b = open("B");
    ZQDelegateManager::registerListener<ZQWindowControllerEvent>(global);
    ZQDelegateManager::registerListener<ZQWindowControllerEvent>(silent);
    ZQDelegateManager::registerListener<ZQWindowControllerEvent>(onlyA, ZQWindowController::windowHash(a->window()));
  }
  void TearDown() override { gJournal = nullptr; }

  std::shared_ptr<ZQWindowController> open(const char* name) {
    auto controller = ZQSceneRegistry::instantiate("TestScene");
    EXPECT_NE(controller, nullptr);
    controller->window()->setObjectName(name);
    controller->window()->resize(200, 100);
    return controller;
  }
  void activate(const std::shared_ptr<ZQWindowController>& c) {
    c->showWindow();
    c->window()->activateWindow();
    // Some platforms only move the focus when asked through the window handle as well.
    if (c->window()->windowHandle()) c->window()->windowHandle()->requestActivate();
    spinUntil([&] { return c->isKeyWindow(); });
  }

  std::vector<std::string> journal;
  std::shared_ptr<Recorder> global = std::make_shared<Recorder>("global");
  std::shared_ptr<Recorder> onlyA = std::make_shared<Recorder>("perA");
  std::shared_ptr<Silent> silent = std::make_shared<Silent>();
  std::shared_ptr<ZQWindowController> a, b;
};

}  // namespace

TEST_F(WindowControllerTest, KeyStateFollowsActivationAndReachesGlobalThenPerWindowListeners) {
  activate(a);
  ASSERT_TRUE(a->isKeyWindow());
  EXPECT_EQ(journal, (std::vector<std::string>{"global:key:A", "perA:key:A"}));
  journal.clear();
  activate(b);
  ASSERT_TRUE(b->isKeyWindow());
  ASSERT_TRUE(spinUntil([&] { return !a->isKeyWindow(); }));
  EXPECT_TRUE(contains(journal, "global:resign:A"));
  EXPECT_TRUE(contains(journal, "perA:resign:A"));
  EXPECT_TRUE(contains(journal, "global:key:B"));
  EXPECT_FALSE(contains(journal, "perA:key:B")) << "the per-window listener hears its own window only";
  auto globalResign = std::find(journal.begin(), journal.end(), "global:resign:A");
  auto perResign = std::find(journal.begin(), journal.end(), "perA:resign:A");
  EXPECT_LT(globalResign, perResign);
}

TEST_F(WindowControllerTest, CloseRunsHookThenClosureOnceThenListenersAndEndsReporting) {
  int closures = 0;
  a->setWillClose([&] {
    journal.push_back("willClose");
    ++closures;
  });
  activate(a);
  journal.clear();
  ASSERT_TRUE(a->window()->close());
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 4),
            (std::vector<std::string>{"hook", "willClose", "global:close:A", "perA:close:A"}));
  EXPECT_EQ(closures, 1);
  EXPECT_FALSE(a->willClose()) << "the closure is cleared after its one call";

  journal.clear();
  activate(b);
  a->showWindow();  // the same window shown again reports nothing any more
  a->window()->activateWindow();
  spinUntil([&] { return contains(journal, "global:key:B"); });
  QCoreApplication::processEvents();
  for (const auto& line : journal) EXPECT_EQ(line.find(":A"), std::string::npos) << line;
  a->window()->close();
  EXPECT_EQ(closures, 1);
}

TEST_F(WindowControllerTest, ClosingAnotherWindowLeavesTheControllerUntouched) {
  bool called = false;
  a->setWillClose([&] { called = true; });
  b->showWindow();
  b->window()->close();
  EXPECT_FALSE(called);
  EXPECT_TRUE(a->willClose());
  EXPECT_FALSE(contains(journal, "perA:close:B"));
}

TEST_F(WindowControllerTest, IdentifiersNeverRepeatAndBaseChromeIsApplied) {
  EXPECT_NE(ZQWindowController::windowHash(a->window()), ZQWindowController::windowHash(b->window()));
  EXPECT_EQ(ZQWindowController::windowHash(a->window()), ZQWindowController::windowHash(a->window()));
  EXPECT_NE(a->identifier(), b->identifier());
  a->setCustomId("42");
  EXPECT_EQ(a->identifier(), "42");
  EXPECT_EQ(a->TAG, "leak");
  EXPECT_TRUE(a->window()->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(a->window()->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(a->window()->windowTitle().isEmpty());
  EXPECT_FALSE(a->isKeyWindow());
}

TEST_F(WindowControllerTest, DroppingTheControllerInsideWillCloseIsSafe) {
  std::weak_ptr<ZQWindowController> weak = a;
  QPointer<QWidget> window = a->window();
  a->setWillClose([this] { a.reset(); });
  window->close();
  EXPECT_TRUE(weak.expired());
  // The test runs outside any event loop, so deferred deletions are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "the window goes with its controller";
}
