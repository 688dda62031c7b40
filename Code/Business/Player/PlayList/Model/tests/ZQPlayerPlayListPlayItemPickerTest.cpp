// The play-item picker over a real data source, a real window and the shared play-mode choice.
#include <gtest/gtest.h>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "PlayListModelTestSupport.h"

namespace {

struct PickerFixture : ::testing::Test {
  void SetUp() override {
    playListModelTestApp();
    window = std::make_shared<ZQPlayerBoxManager>();
    window->init("picker-window-" + std::to_string(++windows));
    // The play-mode box's presence is what counts; the picker never calls it.
    ZQDelegateManager::registerObject(playModeBox, ZQDelegateManager::key("ZQPlayerPlayModeBoxInterface", window->id()));
    source = std::make_shared<ZQPlayerPlayListTemporaryDataSource>("picker", nullptr, store.get());
    source->reloadPlayList({a, b, c});
  }
  void TearDown() override { ZQPlayerPlayModeManager::shared().select(ZQPlayMode::singleOnce); }

  ZQPlayerPlayListPlayItemPicker picker(const ZQPlayerPlayListItemRef& current) {
    ZQPlayerPlayListPlayItemPicker p;
    p.dataSource = source;
    p.boxManager = window;
    p.currentPlayItem = current;
    return p;
  }
  static std::string name(const ZQPlayerPlayListItemRef& item) { return item ? item->fileName() : "none"; }

  static inline int windows = 0;
  TestStore store;
  std::shared_ptr<ZQPlayerBoxManager> window;
  std::shared_ptr<int> playModeBox = std::make_shared<int>(0);
  std::shared_ptr<ZQPlayerPlayListTemporaryDataSource> source;
  ZQPlayerPlayListItemRef a = fileEntry("/A/a.mp4", "a"), b = fileEntry("/B/b.mp4", "b"), c = fileEntry("/A/c.mp4", "c");
};

TEST_F(PickerFixture, NextAndPreviousByMode) {
  struct Case {
    ZQPlayMode mode;
    const char* current;
    std::string autoNext, manualNext, previous;
  };
  const std::vector<Case> cases = {
      {ZQPlayMode::listOrder, "c", "none", "a", "b"},
      {ZQPlayMode::listOrder, "b", "c", "c", "a"},
      {ZQPlayMode::listRepeat, "c", "a", "a", "b"},
      {ZQPlayMode::singleOnce, "b", "none", "c", "a"},
      {ZQPlayMode::singleRepeat, "b", "b", "c", "a"},
      {ZQPlayMode::singleRepeat, "a", "a", "b", "c"},
      {ZQPlayMode::listOrder, "a", "b", "b", "c"},
      {ZQPlayMode::listRepeat, "removed", "none", "none", "none"},
      {ZQPlayMode::singleRepeat, "removed", "none", "none", "none"},
  };
  const std::map<std::string, ZQPlayerPlayListItemRef> items = {
      {"a", a}, {"b", b}, {"c", c}, {"removed", fileEntry("/gone.mp4", "gone")}};
  for (const auto& t : cases) {
    ZQPlayerPlayModeManager::shared().select(t.mode);
    const auto current = items.at(t.current);
    const auto p = picker(current);
    const std::string label = std::to_string(ZQPlayModeValue(t.mode)) + "/" + t.current;
    EXPECT_EQ(p.currentPlayMode(), t.mode) << label;
    EXPECT_EQ(name(p.nextItem(true)), t.autoNext) << label;
    EXPECT_EQ(name(p.nextItem(false)), t.manualNext) << label;
    EXPECT_EQ(name(p.previousItem()), t.previous) << label;
  }
}

TEST_F(PickerFixture, OneEntryAndDuplicates) {
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listOrder);
  source->reloadPlayList({a});
  EXPECT_EQ(name(picker(a).nextItem(false)), "a");
  EXPECT_EQ(name(picker(a).previousItem()), "a");
  EXPECT_EQ(name(picker(a).nextItem(true)), "none");

  // The same medium twice: next starts after the first one; the list ends only at the last one.
  auto aAgain = fileEntry("/A/a.mp4", "a-again");
  source->reloadPlayList({a, b, aAgain});
  EXPECT_EQ(name(picker(a).nextItem(true)), "none") << "the URL is that of the last entry";
  EXPECT_EQ(name(picker(a).nextItem(false)), "b");
  EXPECT_TRUE(picker(b).isLastItem(a->fileURL()));
}

TEST_F(PickerFixture, WhichListIsPlayed) {
  source->setIsPlayingFolerList(true);
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listRepeat);
  EXPECT_EQ(picker(a).currentPlayList(), (ZQPlayerPlayListItems{a, c, b})) << "the folder view's order";
  EXPECT_EQ(name(picker(a).nextItem(true)), "c");
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listRandom);
  EXPECT_EQ(picker(a).currentPlayList(), source->shuffleList());
  source->setIsPlayingFolerList(false);
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listOrder);
  EXPECT_EQ(picker(a).currentPlayList(), (ZQPlayerPlayListItems{a, b, c}));
}

TEST_F(PickerFixture, MissingPiecesFallBack) {
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::singleOnce);
  playModeBox.reset();  // the window has no play-mode box
  EXPECT_EQ(picker(c).currentPlayMode(), ZQPlayMode::listRepeat);
  EXPECT_EQ(name(picker(c).nextItem(true)), "a");

  ZQPlayerPlayListPlayItemPicker bare;
  EXPECT_EQ(bare.currentPlayMode(), ZQPlayMode::listRepeat);
  EXPECT_TRUE(bare.currentPlayList().empty());
  EXPECT_EQ(name(bare.nextItem(false)), "none");
  bare.currentPlayItem = a;
  EXPECT_EQ(name(bare.nextItem(false)), "none");
  EXPECT_EQ(name(bare.previousItem()), "none");

  auto p = picker(a);
  source.reset();  // the picker holds its list weakly
  EXPECT_TRUE(p.currentPlayList().empty());
  EXPECT_EQ(ZQPlayerPlayListPlayItemPicker::previousItem(a->fileURL(), {}), nullptr);
  EXPECT_EQ(ZQPlayerPlayListPlayItemPicker::previousItem(a->fileURL(), {b, a}), b);
  EXPECT_EQ(ZQPlayerPlayListPlayItemPicker::previousItem(b->fileURL(), {b, a}), a);
}

}  // namespace
