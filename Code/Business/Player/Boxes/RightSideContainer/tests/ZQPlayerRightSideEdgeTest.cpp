// The edge buttons and the pointer: rest and following positions, images, button decisions,
// closing on a click elsewhere, and resizing by the left edge with the width stored on release.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "RightSidePanelTestSupport.h"

using namespace std::chrono_literals;

namespace {

TestContentView::Traits playList() { return {"PlayList", true, true, 300, 230}; }
TestContentView::Traits taskList() { return {"BTTaskList", true, true, 450, 450}; }
TestContentView::Traits mediaSetting() { return {"MediaSetting", false, false, 320, 300}; }

class FakeWakeUpBox : public ZQPlayerWakeUpBoxInterface {
 public:
  explicit FakeWakeUpBox(bool hasTable) : hasTable_(hasTable) {}
  QList<QPointer<QWidget>>* wakeUpEffectViewMap() override { return hasTable_ ? &table : nullptr; }
  QList<QPointer<QWidget>> table;

 private:
  bool hasTable_;
};

bool showsImage(ZQButton* button, const char* name) { return button->currentImage() == zqPlayerImageNamed(name); }

class RightSideEdge : public ::testing::Test {
 protected:
  TemporaryDefaults defaults;
  ManualSlideClock clock;
};

}  // namespace

TEST_F(RightSideEdge, SetupPutsTheButtonsAtRestAndHandsThemToTheWakeUpBoxes) {
  PanelWindow w(QSize(1200, 700));
  auto withTable = std::make_shared<FakeWakeUpBox>(true);
  auto withoutTable = std::make_shared<FakeWakeUpBox>(false);
  ZQDelegateManager::registerListener<ZQPlayerWakeUpBoxInterface>(withTable, w.id);
  ZQDelegateManager::registerListener<ZQPlayerWakeUpBoxInterface>(withoutTable, w.id);
  auto manager = w.makeManager();
  manager->setup();

  ZQButton* entrance = manager->entranceButton();
  ZQButton* download = manager->downloadButton();
  EXPECT_EQ(entrance->parentWidget(), w.flip());
  EXPECT_EQ(download->parentWidget(), w.flip());
  EXPECT_TRUE(entrance->isVisible());
  EXPECT_TRUE(download->isVisible());
  ASSERT_FALSE(zqPlayerImageNamed("playlist_entrance").isNull());
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance"));
  EXPECT_TRUE(showsImage(download, "download_entrance"));
  // One column on the right edge, meeting at the controls layer's vertical centre.
  EXPECT_EQ(entrance->geometry(), QRect(1169, 288, 31, 62));
  EXPECT_EQ(download->geometry(), QRect(1169, 350, 31, 50));
  EXPECT_EQ(withTable->table, (QList<QPointer<QWidget>>{entrance, download}));

  // The buttons follow the window's size.
  w.window->resize(1000, 500);
  EXPECT_EQ(entrance->geometry(), QRect(969, 188, 31, 62));
  EXPECT_EQ(download->geometry(), QRect(969, 250, 31, 50));

  // Without a topmost layer nothing is installed.
  auto orphan = std::make_shared<ZQPlayerRightSideContainerManager>();
  orphan->setup();
  EXPECT_EQ(orphan->entranceButton()->parentWidget(), nullptr);
  EXPECT_TRUE(orphan->entranceButton()->currentImage().isNull());
}

TEST_F(RightSideEdge, ButtonsHangOnTheShownViewAndReturnWhenItHasLeft) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  manager->setup();
  ZQButton* entrance = manager->entranceButton();
  ZQButton* download = manager->downloadButton();
  auto* list = new TestContentView(playList());
  auto* media = new TestContentView(mediaSetting());

  manager->show(list, true);
  for (int step = 0; step < 3; ++step) {
    clock.advance(60ms);
    EXPECT_EQ(entrance->geometry().right() + 1, list->x());
    EXPECT_EQ(download->geometry().right(), entrance->geometry().right());
  }
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance"));  // selected only once fully shown
  clock.advance(100ms);
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance_sel"));
  EXPECT_EQ(entrance->geometry(), QRect(869, 288, 31, 62));
  EXPECT_EQ(download->geometry(), QRect(869, 350, 31, 50));

  manager->hide(list, true);
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance"));  // rest image at once
  clock.advance(125ms);
  EXPECT_EQ(entrance->geometry().right() + 1, list->x());  // still travelling with the view
  clock.advance(150ms);
  EXPECT_EQ(entrance->geometry(), QRect(1169, 288, 31, 62));
  EXPECT_EQ(download->geometry(), QRect(1169, 350, 31, 50));

  // A view not tied to the buttons leaves them alone.
  manager->show(media, false);
  EXPECT_EQ(entrance->geometry(), QRect(1169, 288, 31, 62));
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance"));
}

TEST_F(RightSideEdge, ButtonClicks) {
  PanelWindow w(QSize(1200, 700));
  auto manager = w.makeManager();
  manager->setup();
  ZQButton* entrance = manager->entranceButton();
  ZQButton* download = manager->downloadButton();

  // With nothing registered both buttons do nothing.
  QTest::mouseClick(entrance, Qt::LeftButton);
  QTest::mouseClick(download, Qt::LeftButton);
  EXPECT_EQ(manager->currentContentView(), nullptr);
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());

  auto* list = new TestContentView(playList());
  auto* tasks = new TestContentView(taskList());
  manager->enterContentView(list);
  QTest::mouseClick(entrance, Qt::LeftButton);
  EXPECT_EQ(manager->currentContentView(), list);
  ASSERT_EQ(ZQPlayerRightSideSlide::running().size(), 1u);
  // While it slides in, another click asks to show the current view again: nothing happens.
  QTest::mouseClick(entrance, Qt::LeftButton);
  EXPECT_EQ(ZQPlayerRightSideSlide::running().size(), 1u);
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_TRUE(list->isShowing());
  // The download button has no view to open yet.
  QTest::mouseClick(download, Qt::LeftButton);
  EXPECT_EQ(manager->currentContentView(), list);

  manager->enterContentView(tasks);
  QTest::mouseClick(download, Qt::LeftButton);  // another view is current: switch at once
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());
  EXPECT_EQ(manager->currentContentView(), tasks);
  EXPECT_TRUE(tasks->isShowing());
  EXPECT_FALSE(list->isShowing());
  EXPECT_TRUE(showsImage(download, "download_entrance_sel"));
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance"));

  QTest::mouseClick(entrance, Qt::LeftButton);
  EXPECT_EQ(manager->currentContentView(), list);
  EXPECT_TRUE(showsImage(download, "download_entrance"));
  EXPECT_TRUE(showsImage(entrance, "playlist_entrance_sel"));
  EXPECT_EQ(entrance->geometry().right() + 1, list->x());

  QTest::mouseClick(entrance, Qt::LeftButton);  // shown: slides out
  EXPECT_EQ(manager->currentContentView(), nullptr);
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_FALSE(list->isShowing());
  EXPECT_EQ(entrance->geometry(), QRect(1169, 288, 31, 62));

  manager->onDownloadListChangeWithIsEmpty(true);
  EXPECT_TRUE(download->isHidden());
  manager->onDownloadListChangeWithIsEmpty(false);
  EXPECT_FALSE(download->isHidden());
}

TEST_F(RightSideEdge, ClicksCloseOrGrabTheEdge) {
  struct Case {
    const char* what;
    TestContentView::Traits traits;
    QPointF at;
    bool closes;
    bool resizes;
  };
  // Window 1200 wide; the playlist spans x 900..1200, the media settings 880..1200.
  const Case cases[] = {
      {"inside the playlist", playList(), {1000, 100}, false, false},
      {"far left", playList(), {200, 300}, true, false},
      {"on the strip's left edge", playList(), {896, 100}, false, true},
      {"on the strip", playList(), {899, 639}, false, true},
      {"just left of the strip", playList(), {895, 100}, true, false},
      {"right of the strip below the panel", playList(), {898, 660}, false, false},
      {"just left of the media settings", mediaSetting(), {878, 100}, true, false},
      {"inside the media settings", mediaSetting(), {900, 100}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PanelWindow w(QSize(1200, 700));
    auto manager = w.makeManager();
    auto* view = new TestContentView(c.traits);
    manager->show(view, false);
    auto press = w.mouse(QEvent::MouseButtonPress, c.at);
    manager->mouseDown(press);
    EXPECT_EQ(manager->currentContentView() == nullptr, c.closes);
    EXPECT_EQ(manager->isResizing(), c.resizes);
    EXPECT_EQ(w.controller->movableWrites, c.resizes ? std::vector<bool>{false} : std::vector<bool>{});
    ZQPlayerRightSideSlide::finishAll();
  }
}

TEST_F(RightSideEdge, AClickInAnotherWindowLeavesThePanelAlone) {
  PanelWindow w(QSize(600, 500), QPoint(0, 0));
  PanelWindow other(QSize(600, 500), QPoint(700, 0));
  auto manager = w.makeManager();
  auto* list = new TestContentView(playList());
  manager->show(list, false);
  ASSERT_EQ(list->geometry(), QRect(300, 0, 300, 440));
  for (QPointF at : {QPointF(100, 100), QPointF(298, 100)}) {
    auto press = other.mouse(QEvent::MouseButtonPress, at);
    manager->mouseDown(press, other.window.get());
    EXPECT_EQ(manager->currentContentView(), list);
    EXPECT_FALSE(manager->isResizing());
  }
}

TEST_F(RightSideEdge, DraggingTheEdgeClampsAndStoresOnRelease) {
  struct Case {
    int windowWidth;
    TestContentView::Traits traits;
    double dragTo;
    double width;
  };
  const Case cases[] = {
      {1200, playList(), 700, 498},
      {1200, playList(), 100, 600},   // far left: at most 600
      {800, playList(), 50, 533.3333333333334},  // or two thirds of the window
      {1200, playList(), 1100, 230},  // right past the minimum
      {1200, taskList(), 1000, 450},
      {600, taskList(), 100, 400},    // two thirds below the minimum wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.traits.identifier << " window " << c.windowWidth << " to " << c.dragTo);
    ZQPreference::defaults().removeObject(ZQPlayerRightSideRules::widthKey(c.traits.identifier));
    PanelWindow w(QSize(c.windowWidth, 500));
    auto manager = w.makeManager();
    auto* view = new TestContentView(c.traits);
    manager->show(view, false);
    const double shown = view->viewWidth();
    const std::string key = ZQPlayerRightSideRules::widthKey(c.traits.identifier);
    ZQPreference::defaults().removeObject(key);

    // A drag without a press on the strip does nothing.
    auto early = w.mouse(QEvent::MouseMove, QPointF(c.dragTo, 100));
    manager->mouseDragged(early);
    EXPECT_DOUBLE_EQ(view->viewWidth(), shown);

    auto press = w.mouse(QEvent::MouseButtonPress, QPointF(c.windowWidth - shown - 2, 100));
    manager->mouseDown(press);
    ASSERT_TRUE(manager->isResizing());
    auto drag = w.mouse(QEvent::MouseMove, QPointF(c.dragTo, 100));
    manager->mouseDragged(drag);
    EXPECT_DOUBLE_EQ(view->viewWidth(), c.width);
    EXPECT_EQ(view->geometry().right() + 1, c.windowWidth);  // the right edge stays put
    EXPECT_NEAR(view->width(), c.width, 0.5);
    EXPECT_EQ(ZQPreference::defaults().object(key), std::nullopt);  // nothing stored while dragging

    auto release = w.mouse(QEvent::MouseButtonRelease, QPointF(c.dragTo, 100));
    manager->mouseUp(release);
    EXPECT_FALSE(manager->isResizing());
    EXPECT_DOUBLE_EQ(ZQPreference::defaults().doubleForKey(key), c.width);
    EXPECT_EQ(w.controller->movableWrites, (std::vector<bool>{false, true}));

    // The next show reads the stored width back.
    manager->hide(view, false);
    view->setViewWidth(c.traits.width);
    manager->show(view, false);
    EXPECT_DOUBLE_EQ(view->viewWidth(), c.width);
  }
}
