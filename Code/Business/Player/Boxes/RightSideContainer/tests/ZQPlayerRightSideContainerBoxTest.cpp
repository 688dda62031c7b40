// The container box made by the box manager by name: its bus roles, the interface other boxes
// use, the window and playback news that close the panel, and the download button's visibility.
#include <gtest/gtest.h>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerBox.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "RightSidePanelTestSupport.h"

namespace {

TestContentView::Traits playList() { return {"PlayList", true, true, 300, 230}; }
TestContentView::Traits taskList() { return {"BTTaskList", true, true, 450, 450}; }
TestContentView::Traits mediaSetting() { return {"MediaSetting", false, false, 320, 300}; }

class FakeTorrentBox : public ZQPlayerBTBoxInterface {
 public:
  bool isDownloadListEmpty() override { return empty; }
  bool empty = true;
};

class RightSideBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ZQClassRegistry::registerClass<ZQPlayerRightSideContainerBox>("ZQPlayerRightSideContainerBox");
  }

  static std::shared_ptr<ZQPlayerRightSideContainerBox> boxOf(const PanelWindow& w) {
    for (auto& box : w.boxManager->boxArray()) {
      if (auto found = std::dynamic_pointer_cast<ZQPlayerRightSideContainerBox>(box)) return found;
    }
    return nullptr;
  }

  // What the other boxes of the window reach.
  static std::shared_ptr<ZQPlayerRightSideContainerBoxInterface> panelOf(const PanelWindow& w) {
    return ZQDelegateManager::first<ZQPlayerRightSideContainerBoxInterface>(w.id);
  }

  TemporaryDefaults defaults;
  ManualSlideClock clock;
};

}  // namespace

TEST_F(RightSideBox, MadeByNameWithItsRolesUnderTheWindowId) {
  PanelWindow w(QSize(1200, 700));
  auto box = boxOf(w);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->TAG(), "RightSideContainerBox");
  ASSERT_TRUE(box->containerManager());
  EXPECT_EQ(box->containerManager()->UIManager.lock(), w.ui);
  EXPECT_EQ(box->containerManager()->boxManager.lock(), w.boxManager);

  const auto keys = ZQDelegateManager::keys();
  for (const char* role : {"ZQPlayerRightSideContainerBoxInterface", "ZQPlayerWindowEvent", "ZQPlayerHardwareEvent",
                           "ZQPlayerEngineBoxEvent", "ZQPlayerBTBoxEvent", "ZQPlayerBoxProtocol"}) {
    SCOPED_TRACE(role);
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::string(role) + "/" + w.id), keys.end());
  }
  EXPECT_EQ(panelOf(w).get(), static_cast<ZQPlayerRightSideContainerBoxInterface*>(box.get()));
}

TEST_F(RightSideBox, OtherBoxesRegisterShowAndHideThroughTheInterface) {
  PanelWindow w(QSize(1200, 700));
  auto panel = panelOf(w);
  auto manager = boxOf(w)->containerManager();
  auto* list = new TestContentView(playList());
  auto* media = new TestContentView(mediaSetting());
  auto* tasks = new TestContentView(taskList());

  panel->registerContentView(list);
  EXPECT_EQ(manager->contentView("PlayList"), list);
  EXPECT_EQ(list->parentWidget(), nullptr);

  panel->showContentView(media);  // never registered: shown and registered as a side effect
  EXPECT_EQ(manager->contentView("MediaSetting"), media);
  EXPECT_EQ(ZQPlayerRightSideSlide::running().size(), 1u);  // animated
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_TRUE(media->isShowing());

  panel->hideContentView(tasks);  // not the shown one
  EXPECT_EQ(manager->currentContentView(), media);

  // The playlist shortcut's toggle: hide when showing, show otherwise.
  for (int press = 0; press < 2; ++press) {
    if (list->isShowing()) {
      panel->hideContentView(list);
    } else {
      panel->showContentView(list);
    }
    ZQPlayerRightSideSlide::finishAll();
  }
  EXPECT_FALSE(list->isShowing());
  EXPECT_FALSE(media->isShowing());
  EXPECT_EQ(manager->currentContentView(), nullptr);

  panel->hideCurrentContentView();  // nothing shown: nothing happens
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());
  panel->showContentView(tasks);
  panel->hideCurrentContentView();
  EXPECT_EQ(manager->currentContentView(), nullptr);
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_FALSE(tasks->isShowing());
  EXPECT_EQ(tasks->didShowCount, 1);
  EXPECT_EQ(tasks->didHideCount, 1);
}

TEST_F(RightSideBox, WindowResizeSourceChangeAndClicksCloseThePanel) {
  PanelWindow w(QSize(1200, 700));
  auto box = boxOf(w);
  box->boxLoadView();
  auto panel = panelOf(w);
  auto manager = box->containerManager();
  auto* list = new TestContentView(playList());
  auto* media = new TestContentView(mediaSetting());
  ZQButton* entrance = manager->entranceButton();

  // Nothing shown: the news changes nothing.
  ZQDelegateManager::notify<ZQPlayerWindowEvent>(w.id, [&](auto& l) { l.playerWindowWillResize(w.window.get(), QSize(900, 600)); });
  EXPECT_TRUE(ZQPlayerRightSideSlide::running().empty());

  panel->showContentView(list);
  ZQPlayerRightSideSlide::finishAll();
  ZQDelegateManager::notify<ZQPlayerWindowEvent>(w.id, [&](auto& l) { l.playerWindowWillResize(w.window.get(), QSize(900, 600)); });
  EXPECT_EQ(manager->currentContentView(), nullptr);
  EXPECT_EQ(entrance->currentImage().isNull(), false);
  EXPECT_EQ(entrance->geometry().right() + 1, list->x());  // rest position only when the slide ends
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_EQ(entrance->geometry(), QRect(1169, 288, 31, 62));

  panel->showContentView(media);
  ZQPlayerRightSideSlide::finishAll();
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.id, [](auto& l) { l.onPlayerSourceDidChanged(); });
  ZQPlayerRightSideSlide::finishAll();
  EXPECT_FALSE(media->isShowing());

  // The input hub's left-button messages reach the manager.
  panel->showContentView(list);
  ZQPlayerRightSideSlide::finishAll();
  auto press = w.mouse(QEvent::MouseButtonPress, QPointF(898, 100));
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(w.id, [&](auto& l) { l.leftMouseDownWith(press); });
  ASSERT_TRUE(manager->isResizing());
  auto drag = w.mouse(QEvent::MouseMove, QPointF(700, 100));
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(w.id, [&](auto& l) { l.mouseDraggedWith(drag); });
  auto release = w.mouse(QEvent::MouseButtonRelease, QPointF(700, 100));
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(w.id, [&](auto& l) { l.leftMouseUpWith(release); });
  EXPECT_DOUBLE_EQ(defaults.store().doubleForKey("kPlayListViewWidthKey"), 498);
  auto outside = w.mouse(QEvent::MouseButtonPress, QPointF(100, 100));
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(w.id, [&](auto& l) { l.leftMouseDownWith(outside); });
  EXPECT_EQ(manager->currentContentView(), nullptr);
}

TEST_F(RightSideBox, DownloadButtonFollowsTheTorrentBox) {
  struct Case {
    const char* what;
    std::optional<bool> listEmpty;  // none: the window has no torrent box
    std::optional<bool> eventSays;  // a download-list change and what it claims
    bool hidden;
  };
  const Case cases[] = {
      {"no torrent box", std::nullopt, std::nullopt, false},
      {"no torrent box, change heard", std::nullopt, true, false},
      {"empty task list", true, std::nullopt, true},
      {"tasks present", false, std::nullopt, false},
      {"change claims tasks, list empty", true, false, true},
      {"change claims empty, tasks present", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PanelWindow w(QSize(1200, 700));
    auto torrentBox = std::make_shared<FakeTorrentBox>();
    if (c.listEmpty) {
      torrentBox->empty = true;
      ZQDelegateManager::registerListener<ZQPlayerBTBoxInterface>(torrentBox, w.id);
    }
    auto box = boxOf(w);
    box->boxLoadView();
    box->boxDidAppear();
    if (c.listEmpty) torrentBox->empty = *c.listEmpty;
    if (c.eventSays) {
      ZQDelegateManager::notify<ZQPlayerBTBoxEvent>(w.id, [&](auto& l) { l.onDownloadListChangeWithIsEmpty(*c.eventSays); });
    } else {
      box->updateDownloadButton();
    }
    EXPECT_EQ(box->containerManager()->downloadButton()->isHidden(), c.hidden);
  }
}
