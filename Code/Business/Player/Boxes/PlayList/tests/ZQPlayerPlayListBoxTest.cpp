// The playlist box with the real facade, open-file box and control bar in front of a recording
// engine: opening a folder, advancing at the end by the play mode, resuming and recording
// positions, what a prepared medium adds, the keys, and the stored list across a new store.
#include <filesystem>
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "PlayListTestSupport.h"
#include "zqtest/TempDir.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
// The text a key shows in the current language (the key itself when no table has it).
[[maybe_unused]] std::string shown(const char* key) { return ZQUIKitStyle::localized(key, key).toStdString(); }
}  // namespace


namespace {

using Names = std::vector<std::string>;

// What reached the engine, without the context-menu refreshes.
Names commands(const PlayListWindow& w) {
  Names calls;
  for (const auto& call : w.engine->calls) {
    if (call != "menu") calls.push_back(call);
  }
  return calls;
}

auto defaultList() { return ZQPlayerPlayListManager::shared().defaultDataSource(); }

void setPreference(const char* key, bool on) { ZQPreference::defaults().set(key, on); }

class PlayListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlaylistStore();
    setPreference("recordPlaybackTime", true);
    setPreference("enableInPrivateKey", false);
    setPreference("openLastOpenedFileByDefault", false);
  }
  // Three media in the default list, a b c, and the window that shows them.
  std::vector<std::string> addThree(PlayListWindow& w) {
    auto paths = makeFiles(dir.path() / "media", {"a.mp4", "b.mkv", "c.mp4"});
    w.box->addMedia(paths);
    return paths;
  }
  // Plays the path through the facade and lets the engine report it ready.
  void playAndPrepare(PlayListWindow& w, const std::string& path, int64_t duration = 60000) {
    w.facade->play(path, true);
    w.prepare(duration);
  }
  zqtest::TempDir dir;
};

TEST_F(PlayListBoxTest, OpeningAFolderAddsItsMediaAndPlaysTheFirst) {
  PlayListWindow w;
  auto openFile = w.window.make<ZQPlayerOpenFileBox>();
  ZQPlayerOpenFileBox::alertPresenter() = [](const QString&) {};
  const auto paths = makeFiles(dir.path() / "show", {"c.mp4", "a.mp4", "b.mkv", "notes.txt"});

  openFile->openFiles({(dir.path() / "show").string()});
  ASSERT_TRUE(spinUntil([&] { return !w.played().empty(); }));

  EXPECT_EQ(namesOf(defaultList()->itemList()), (Names{"a.mp4", "b.mkv", "c.mp4"}));
  EXPECT_EQ(w.played().front(), paths[1]);
  w.prepare();
  ASSERT_TRUE(w.box->currentPlayItem());
  EXPECT_EQ(w.box->currentPlayItem()->fileName(), "a.mp4");
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListBox::kLastPlayItemURL), "\"" + paths[1] + "\"");
  EXPECT_EQ(w.panel()->tableView()->rowCount(), 3);
  // The stored list holds the three media, written off the main thread.
  EXPECT_EQ(namesOf(storedDefaultList()), (Names{"a.mp4", "b.mkv", "c.mp4"}));
}

TEST_F(PlayListBoxTest, TheEndOfAMediumPlaysTheNextByThePlayMode) {
  struct Case {
    ZQPlayMode mode;
    bool withPlayModeBox;
    int current;
    std::optional<int> next;
  };
  const std::vector<Case> cases = {
      {ZQPlayMode::listRepeat, true, 2, 0},   {ZQPlayMode::listRepeat, true, 0, 1},
      {ZQPlayMode::listOrder, true, 0, 1},    {ZQPlayMode::listOrder, true, 2, std::nullopt},
      {ZQPlayMode::singleOnce, true, 1, std::nullopt}, {ZQPlayMode::singleRepeat, true, 1, 1},
      // A window without a play-mode box repeats the list whatever the stored choice.
      {ZQPlayMode::listOrder, false, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " from " + std::to_string(c.current));
    resetPlaylistStore();
    ZQPlayerPlayModeManager::shared().select(c.mode);
    PlayListWindow w(c.withPlayModeBox);
    const auto paths = addThree(w);
    playAndPrepare(w, paths[c.current]);
    w.progress(30000);
    const std::size_t before = w.played().size();

    w.endMedium();

    // The ended medium starts from the beginning next time.
    EXPECT_EQ(ZQPlayerPlayListItemList::find(defaultList()->itemList(), QUrl::fromLocalFile(QString::fromStdString(paths[c.current])))
                  ->playbackTime(),
              0);
    if (c.next) {
      ASSERT_EQ(w.played().size(), before + 1);
      EXPECT_EQ(w.played().back(), paths[*c.next]);
    } else {
      EXPECT_EQ(w.played().size(), before);
    }
  }
}

TEST_F(PlayListBoxTest, APreparedMediumResumesAtItsStoredPosition) {
  PlayListWindow w;
  const auto paths = addThree(w);
  playAndPrepare(w, paths[0]);
  w.progress(42000);
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillStopWithFail(false); });
  EXPECT_FALSE(w.box->currentPlayItem());
  EXPECT_EQ(storedDefaultList()[0]->playbackTime(), 42000);

  playAndPrepare(w, paths[1]);
  w.engine->calls.clear();
  playAndPrepare(w, paths[0]);
  EXPECT_EQ(commands(w), (Names{"play:" + paths[0] + ":1", "seek:42000:1"})) << "the resume seek is accurate";

  // Without recording nothing is sought to, and an entry at 0 never is.
  setPreference("recordPlaybackTime", false);
  w.engine->calls.clear();
  playAndPrepare(w, paths[0]);
  playAndPrepare(w, paths[2]);
  EXPECT_EQ(commands(w), (Names{"play:" + paths[0] + ":1", "play:" + paths[2] + ":1"}));
}

TEST_F(PlayListBoxTest, ProgressIsStoredAtFiveSecondMarksOnly) {
  struct Step {
    int64_t ms;
    int64_t stored;
  };
  const std::vector<Step> steps = {{4999, 0}, {5000, 5000}, {5400, 5000}, {9999, 5000}, {10000, 10000}, {7000, 10000}};
  PlayListWindow w;
  const auto paths = addThree(w);
  playAndPrepare(w, paths[0]);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.ms);
    w.progress(step.ms);
    EXPECT_EQ(w.box->currentPlayItem()->playbackTime(), step.ms);
    EXPECT_EQ(storedDefaultList()[0]->playbackTime(), step.stored);
  }
}

TEST_F(PlayListBoxTest, ASeekWhilePausedIsThePositionKept) {
  resetPlaylistStore();
  PlayListWindow w;
  const auto paths = addThree(w);
  playAndPrepare(w, paths[0], 60000);
  w.progress(3100);
  // Paused: the seek lands without any progress report after it.
  ZQDelegateManager::notify<ZQPlayerProgressBoxEvent>(w.window.id, [](ZQPlayerProgressBoxEvent& l) { l.onPlayerWillSeek(33000); });
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id,
                                                   [](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillStopWithFail(false); });
  EXPECT_EQ(storedDefaultList()[0]->playbackTime(), 33000) << "the resume position is the one shown";
}

TEST_F(PlayListBoxTest, AStopAtTheVeryEndForgetsThePosition) {
  struct Case {
    int64_t position;
    int64_t kept;
    bool fail;
  };
  for (const Case& c : {Case{59999, 0, false}, Case{59998, 59998, false}, Case{30000, 30000, true}}) {
    SCOPED_TRACE(c.position);
    resetPlaylistStore();
    PlayListWindow w;
    const auto paths = addThree(w);
    playAndPrepare(w, paths[0], 60000);
    w.progress(c.position);
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id,
                                                     [&](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillStopWithFail(c.fail); });
    EXPECT_EQ(storedDefaultList()[0]->playbackTime(), c.kept);
    // A failure names the medium and says why.
    const Names failed{ZQPlayerPlayListBox::failureMessage(w.engine->mediaURL()).toStdString()};
    EXPECT_EQ(w.alerts, c.fail ? failed : Names{});
    if (c.fail) EXPECT_NE(w.alerts.front().find(std::filesystem::path(paths[0]).filename().string()), std::string::npos);
  }
}

TEST_F(PlayListBoxTest, APreparedMediumOutsideTheListIsAddedUnlessPrivateOrCast) {
  struct Case {
    const char* name;
    bool privateMode;
    std::optional<ZQMediaType> type;
    bool added;
  };
  const std::vector<Case> cases = {{"plain", false, ZQMediaType::File, true},
                                   {"private", true, ZQMediaType::File, false},
                                   {"cast", false, ZQMediaType::DLNA, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetPlaylistStore();
    setPreference("enableInPrivateKey", c.privateMode);
    PlayListWindow w;
    const auto paths = addThree(w);
    const auto loose = makeFiles(dir.path() / "loose", {"zz.mp4"});
    w.engine->type = c.type;
    playAndPrepare(w, loose[0]);
    const auto names = namesOf(defaultList()->itemList());
    if (c.added) {
      EXPECT_EQ(names, (Names{"zz.mp4", "a.mp4", "b.mkv", "c.mp4"}));
      ASSERT_TRUE(w.box->currentPlayItem());
      EXPECT_EQ(w.box->lastPlayItem(), w.box->currentPlayItem());
    } else {
      EXPECT_EQ(names, (Names{"a.mp4", "b.mkv", "c.mp4"}));
      EXPECT_FALSE(w.box->currentPlayItem());
      EXPECT_FALSE(w.box->lastPlayItem());
      EXPECT_FALSE(storedJsonText(ZQPlayerPlayListBox::kLastPlayItemURL));
    }
  }
  setPreference("enableInPrivateKey", false);
}

TEST_F(PlayListBoxTest, ThePlaceholderMediumChangesNothing) {
  PlayListWindow w;
  const auto paths = addThree(w);
  playAndPrepare(w, paths[1]);
  w.engine->url = ZQPlayerPlayListItem::placeholderURL();
  w.prepare();
  ASSERT_TRUE(w.box->currentPlayItem());
  EXPECT_EQ(w.box->currentPlayItem()->fileName(), "b.mkv");
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListBox::kLastPlayItemURL), "\"" + paths[1] + "\"");
}

TEST_F(PlayListBoxTest, KeysStepThroughTheListAndToggleThePanel) {
  PlayListWindow w;
  const auto paths = addThree(w);
  // Handled even with nothing to step from.
  EXPECT_TRUE(w.press({55, 124}));
  EXPECT_TRUE(w.press({55, 123}));
  EXPECT_TRUE(w.played().empty());
  EXPECT_FALSE(w.press({55, 125}));
  EXPECT_FALSE(w.press({124}));

  playAndPrepare(w, paths[2]);
  EXPECT_TRUE(w.press({55, 124}));
  EXPECT_EQ(w.played().back(), paths[0]);
  w.prepare();
  EXPECT_TRUE(w.press({55, 123}));
  EXPECT_EQ(w.played().back(), paths[2]);

  EXPECT_EQ(w.container->registered, w.panel());
  EXPECT_TRUE(w.press({2}));
  EXPECT_TRUE(w.panel()->isShowing());
  EXPECT_TRUE(w.press({2}));
  EXPECT_FALSE(w.panel()->isShowing());
  EXPECT_EQ(w.container->calls, (Names{"show", "hide"}));
}

TEST_F(PlayListBoxTest, TheControlBarStepsAndStartsFromThePlaylist) {
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listOrder);
  PlayListWindow w;
  auto bar = w.window.make<ZQPlayerControlViewBox>();
  const auto paths = addThree(w);

  // Nothing prepared yet: the buttons have nothing to step from.
  bar->forwardButtonClicked();
  EXPECT_TRUE(w.played().empty());
  // Play while nothing runs starts the list at its first entry.
  bar->playButtonClicked(false);
  EXPECT_EQ(w.played(), (Names{paths[0]}));
  w.prepare();
  // The buttons wrap in every mode.
  bar->backwardButtonClicked();
  EXPECT_EQ(w.played().back(), paths[2]);
  w.prepare();
  bar->forwardButtonClicked();
  EXPECT_EQ(w.played().back(), paths[0]);

  // With the option on, the last prepared entry starts instead.
  w.prepare();
  playAndPrepare(w, paths[1]);
  w.engine->running = false;
  setPreference("openLastOpenedFileByDefault", true);
  bar->playButtonClicked(false);
  EXPECT_EQ(w.played().back(), paths[1]);
  setPreference("enableInPrivateKey", true);
  const auto count = w.played().size();
  bar->playButtonClicked(false);
  EXPECT_EQ(w.played().size(), count);
  setPreference("enableInPrivateKey", false);
}

TEST_F(PlayListBoxTest, TheStoredListSurvivesANewStore) {
  std::vector<std::string> paths;
  {
    PlayListWindow w;
    paths = addThree(w);
    playAndPrepare(w, paths[1]);
    w.progress(15000);
  }
  defaultList()->waitForPendingWrites();
  // A second process: its own store over the same file, its own default list.
  zq::platform::UserDefaults store(zq::platform::UserDefaults::standard().filePath());
  auto reread = std::make_shared<ZQPlayerPlayListDefaultDataSource>(&store);
  bool loaded = false;
  reread->loadPlayList([&] { loaded = true; });
  ASSERT_TRUE(spinUntil([&] { return loaded; }));
  EXPECT_EQ(namesOf(reread->itemList()), (Names{"a.mp4", "b.mkv", "c.mp4"}));
  EXPECT_EQ(reread->itemList()[1]->playbackTime(), 15000);
  EXPECT_EQ(reread->itemList()[1]->fileURL(), QUrl::fromLocalFile(QString::fromStdString(paths[1])));
}

TEST_F(PlayListBoxTest, TheMenuEntryStepsThroughTheList) {
  PlayListWindow w;
  const auto paths = addThree(w);
  playAndPrepare(w, paths[1]);
  const ZQMenuItemInfo item = w.box->menuItem();
  EXPECT_EQ(item.ID, "playlist");
  EXPECT_EQ(item.priorityValue, 2000);
  ASSERT_EQ(item.children.size(), 4u);
  const std::vector<std::string> expected = {paths[0], paths[2], paths[0], paths[2]};
  for (std::size_t i = 0; i < 4; ++i) {
    item.children[i].tapEvent(nullptr);
    EXPECT_EQ(w.played().back(), expected[i]) << item.children[i].title;
  }
}

}  // namespace
