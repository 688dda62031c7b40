// Searching the playlist through the panel's search bar: the temporary list it shows, what enters
// the search history and the stored list id, the history window, and a stored search after a
// restart of the window.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/PlayList/Module/History/Controller/ZQPlayerPlayListHistoryWindowController.h"
#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "PlayListTestSupport.h"
#include "zqtest/TempDir.h"

namespace {

using Names = std::vector<std::string>;

auto& history() { return ZQPlayerPlayListHistoryManager::shared(); }

class PlayListSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { resetPlaylistStore(); }
  std::unique_ptr<PlayListWindow> window() {
    auto w = std::make_unique<PlayListWindow>();
    auto paths = makeFiles(dir.path() / "x", {"Abc.mp4", "xab.mkv", "zzz.mp4", "Ábd.mp4"});
    auto more = makeFiles(dir.path() / "y", {"abc.mp4"});
    paths.insert(paths.end(), more.begin(), more.end());
    w->box->addMedia(paths);
    w->panel()->resize(300, 600);
    w->panel()->show();
    return w;
  }
  std::vector<std::string> shownNames(PlayListWindow& w) {
    auto source = w.panel()->dataSource.lock();
    return source ? namesOf(source->itemList()) : Names{};
  }
  zqtest::TempDir dir;
};

TEST_F(PlayListSearchTest, TypingShowsATemporaryListOfMatchingNames) {
  auto w = window();
  ZQPlayerPlayListSearchBar* bar = w->panel()->searchBar();
  QTest::keyClicks(bar->keywordsTF(), "ab");

  auto source = w->panel()->dataSource.lock();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->playListID(), "ab");
  // Case and accents do not matter; equal names are each listed once, in the default list's order.
  ASSERT_EQ(namesOf(ZQPlayerPlayListManager::shared().defaultDataSource()->itemList()),
            (Names{"Abc.mp4", "abc.mp4", "Ábd.mp4", "xab.mkv", "zzz.mp4"}));
  EXPECT_EQ(namesOf(source->itemList()), (Names{"Abc.mp4", "abc.mp4", "Ábd.mp4", "xab.mkv"}));
  EXPECT_EQ(w->panel()->tableView()->rowCount(), 4);
  EXPECT_FALSE(bar->clearBtn()->isHidden());
  EXPECT_EQ(bar->isInSearch, true);
  // Typing alone neither stores the id nor enters the history.
  EXPECT_FALSE(storedJsonText(ZQPlayerPlayListBox::kCurrentPlayListKey));
  EXPECT_TRUE(history().cacheList.empty());

  // Playing a result enters the search into the history and stores its list.
  w->panel()->tableView()->setCurrentCell(1, 0);
  w->panel()->tableViewDoubleAction();
  EXPECT_EQ(w->played().back(), (dir.path() / "y" / "abc.mp4").string());
  EXPECT_EQ(history().cacheList, (Names{"ab"}));
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListBox::kCurrentPlayListKey), "\"ab\"");
  EXPECT_TRUE(storedJsonText("playlist_ab"));
  EXPECT_EQ(bar->isInSearch, false);

  // The clear button returns to the default list and stores the empty id, history untouched.
  bar->clearBtn()->click();
  EXPECT_EQ(w->panel()->dataSource.lock()->playListID(), "");
  EXPECT_EQ(shownNames(*w).size(), 5u);
  EXPECT_EQ(bar->keywordsTF()->stringValue(), "");
  EXPECT_TRUE(bar->clearBtn()->isHidden());
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListBox::kCurrentPlayListKey), "\"\"");
  EXPECT_EQ(history().cacheList, (Names{"ab"}));
}

TEST_F(PlayListSearchTest, AStoredSearchComesBackWithANewWindow) {
  {
    auto w = window();
    w->box->search("zz", true);
    EXPECT_EQ(shownNames(*w), (Names{"zzz.mp4"}));
  }
  auto w = std::make_unique<PlayListWindow>();
  w->panel()->show();
  EXPECT_EQ(w->box->currentPlayListID(), "zz");
  EXPECT_EQ(shownNames(*w), (Names{"zzz.mp4"}));
  EXPECT_EQ(w->panel()->searchBar()->keywordsTF()->stringValue(), "zz");

  // Deleting every entry of the search list returns to the default list and stores that.
  w->panel()->trashButton()->click();
  EXPECT_EQ(w->box->currentPlayListID(), "");
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListBox::kCurrentPlayListKey), "\"\"");
  EXPECT_EQ(shownNames(*w).size(), 4u);
  EXPECT_EQ(w->panel()->searchBar()->keywordsTF()->stringValue(), "");

  // A medium prepared from outside the search list also returns to the default list.
  w->box->search("Abc", false);
  w->facade->play((dir.path() / "x" / "zzz.mp4").string(), true);
  w->prepare();
  EXPECT_EQ(w->box->currentPlayListID(), "");
}

TEST_F(PlayListSearchTest, TheHistoryWindowListsPastSearchesWhileTheFieldIsEmpty) {
  auto w = window();
  ZQPlayerPlayListSearchBar* bar = w->panel()->searchBar();
  // No history: a click into the field opens nothing.
  QTest::mouseClick(bar->keywordsTF(), Qt::LeftButton);
  EXPECT_FALSE(bar->historyWindowController() && bar->historyWindowController()->isVisible());

  history().cacheList = {"one", "two", "three"};
  history().save();
  QTest::mouseClick(bar->keywordsTF(), Qt::LeftButton);
  auto* controller = bar->historyWindowController();
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->isVisible());
  EXPECT_EQ(controller->window()->height(), (3 + 1) * 38 + 10);

  // Typing closes it; an empty field shows it again.
  QTest::keyClicks(bar->keywordsTF(), "o");
  EXPECT_FALSE(controller->isVisible());
  QTest::keyClick(bar->keywordsTF(), Qt::Key_Backspace);
  EXPECT_TRUE(controller->isVisible());

  // Choosing an entry searches without storing the id or reordering the history.
  controller->listView()->cells()[1]->maskBtn()->click();
  EXPECT_EQ(w->panel()->dataSource.lock()->playListID(), "two");
  EXPECT_EQ(history().cacheList, (Names{"one", "two", "three"}));
  EXPECT_FALSE(storedJsonText(ZQPlayerPlayListBox::kCurrentPlayListKey));
  EXPECT_FALSE(controller->isVisible());

  // Removing an entry drops every copy of it; twelve entries give eight rows of room.
  history().cacheList = {"a", "b", "a"};
  controller->listView()->reloadData();
  controller->listView()->cells()[0]->clearBtn()->click();
  EXPECT_EQ(history().cacheList, (Names{"b"}));
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListHistoryManager::kCacheKey), "[\"b\"]");
  history().cacheList.assign(12, "k");
  controller->listView()->reloadData();
  EXPECT_EQ(controller->window()->height(), (8 + 1) * 38 + 10);

  // Clearing everything closes the window half a second later.
  controller->showWindow();
  controller->listView()->clearBtn()->click();
  EXPECT_TRUE(history().cacheList.empty());
  EXPECT_TRUE(spinUntil([&] { return !controller->isVisible(); }));
}

}  // namespace
