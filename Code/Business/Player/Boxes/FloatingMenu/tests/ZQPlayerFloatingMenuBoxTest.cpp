// The context menu of a real window: entries in priority order from the boxes that own them,
// replaced by ID, shown on a right click at the pointer, closed and trimmed by a stop, and not
// shown while the playlist panel is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include "Business/Player/Boxes/FloatingMenu/ZQPlayerFloatingMenuBox.h"
#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"

namespace {

using IDs = std::vector<std::string>;

IDs entryIDs(const ZQPlayerFloatingMenuBox& box) {
  IDs ids;
  for (QAction* action : box.contextMenuController()->menu()->actions()) {
    if (const ZQMenuItemInfo* info = ZQMenuController::info(action)) ids.push_back(info->ID);
  }
  return ids;
}

ZQMenuItemInfo entry(const std::string& ID, int priority, const std::string& title = "") {
  ZQMenuItemInfo info;
  info.ID = ID;
  info.title = title.empty() ? ID : title;
  info.priorityValue = priority;
  return info;
}

// A playlist box whose panel a test opens and closes, with the playlist's menu entry.
class PanelPlaylist : public ZQPlayerPlayListBoxInterface {
 public:
  explicit PanelPlaylist(const std::shared_ptr<ZQPlayerBoxManager>& manager) : view(manager) {}
  std::vector<QUrl> addMedia(const std::vector<std::string>&) override { return {}; }
  ZQPlayerPlayListView* playListView() override { return &view; }
  ZQMenuItemInfo menuItem() override { return entry("playlist", 2000); }
  ZQPlayerPlayListView view;
};

void rightClick(ZQPlayerFloatingMenuBox& box, QWidget* where, QPoint at) {
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(where->mapToGlobal(at)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  box.rightMouseUpWith(release);
}

void stop(SurfaceWindow& window) {
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); });
}

TEST(FloatingMenu, EntriesStandInPriorityOrderAndAStopTakesOutTheMediumsOwn) {
  SurfaceWindow window;
  auto menu = window.make<ZQPlayerFloatingMenuBox>();
  auto openFile = window.make<ZQPlayerOpenFileBox>();
  auto playlist = std::make_shared<PanelPlaylist>(window.manager);
  ZQDelegateManager::registerListener<ZQPlayerPlayListBoxInterface>(playlist, window.id);

  openFile->boxLoadView();
  EXPECT_EQ(entryIDs(*menu), (IDs{"openfile"})) << "an empty window offers only to open a file";

  // Out of order, as the boxes' events come.
  menu->updateMenuItem(entry("subtitle", 6000));
  menu->updateMenuItem(entry("audiotrack", 5000));
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); });
  menu->updatePlaylistMenu(true);
  EXPECT_EQ(entryIDs(*menu), (IDs{"openfile", "fileinfo", "playlist", "audiotrack", "subtitle"}));

  // The same ID is rebuilt in place, never doubled.
  menu->removeMenuItem("subtitle");
  menu->updateMenuItem(entry("subtitle", 6000, "second list"));
  menu->updateMenuItem(entry("playlist", 2000, "renamed"));
  EXPECT_EQ(entryIDs(*menu), (IDs{"openfile", "fileinfo", "playlist", "audiotrack", "subtitle"}));
  EXPECT_EQ(menu->contextMenuController()->menu()->actions().at(2)->text(), "renamed");

  // A medium that is not a file or stream drops the playlist commands.
  menu->updatePlaylistMenu(false);
  EXPECT_EQ(entryIDs(*menu), (IDs{"openfile", "fileinfo", "audiotrack", "subtitle"}));

  stop(window);
  menu->removeMenuItem("audiotrack");  // the audio box empties its list at a stop
  EXPECT_EQ(entryIDs(*menu), (IDs{"openfile", "subtitle"}));
}

TEST(FloatingMenu, ARightClickShowsTheMenuAtThePointerUnlessThePlaylistIsOpen) {
  SurfaceWindow window;
  auto menu = window.make<ZQPlayerFloatingMenuBox>();
  auto openFile = window.make<ZQPlayerOpenFileBox>();
  auto playlist = std::make_shared<PanelPlaylist>(window.manager);
  ZQDelegateManager::registerListener<ZQPlayerPlayListBoxInterface>(playlist, window.id);
  openFile->boxLoadView();
  QMenu* shown = menu->contextMenuController()->menu();

  playlist->view.setIsShowing(true);
  rightClick(*menu, window.container.get(), QPoint(200, 150));
  SurfaceWindow::settle();
  EXPECT_FALSE(shown->isVisible()) << "no context menu over an open playlist";

  playlist->view.setIsShowing(false);
  rightClick(*menu, window.container.get(), QPoint(200, 150));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 5000));
  EXPECT_LT((shown->geometry().topLeft() - window.container->mapToGlobal(QPoint(200, 150))).manhattanLength(), 4);

  // A stop closes an open menu.
  stop(window);
  SurfaceWindow::settle();
  EXPECT_FALSE(shown->isVisible());
}

TEST(FloatingMenu, TheOpenFileEntryRunsTheBoxsOwnAction) {
  SurfaceWindow window;
  auto menu = window.make<ZQPlayerFloatingMenuBox>();
  auto openFile = window.make<ZQPlayerOpenFileBox>();
  openFile->boxLoadView();
  const auto actions = menu->contextMenuController()->menu()->actions();
  ASSERT_EQ(actions.size(), 1);
  const ZQMenuItemInfo* info = ZQMenuController::info(actions.front());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->priorityValue, 1000);
  EXPECT_TRUE(static_cast<bool>(info->tapEvent));
  // The entry holds the box weakly: a freed box leaves a harmless entry behind.
  window.keep.clear();
  openFile.reset();
  actions.front()->trigger();
}

}  // namespace
