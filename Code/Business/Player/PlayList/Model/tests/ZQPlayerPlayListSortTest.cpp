// Playlist orders: name, duration and file type, both directions, and the remembered choice.
#include <gtest/gtest.h>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListSortManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListStringCompare.h"
#include "PlayListModelTestSupport.h"

namespace {

using Type = ZQPlayListSortType;
using Direction = ZQPlayListSortIncreaseDecreaseType;

TEST(PlayListSort, OrdersAreStableInBothDirections) {
  playListModelTestApp();
  auto clip2 = entry(QUrl("file:///m/clip 2.mkv"), "clip 2", 0, 300);
  auto clip10 = entry(QUrl("file:///m/clip 10.mp4"), "clip 10", 0, 100);
  auto twin1 = entry(QUrl("file:///x/Same.avi"), "Same", 0, 300);
  auto twin2 = entry(QUrl("file:///y/same.MKV"), "same", 0, 200);
  const ZQPlayerPlayListItems list = {clip10, twin1, clip2, twin2};
  struct Case {
    const char* name;
    Type type;
    Direction direction;
    ZQPlayerPlayListItems expected;
  };
  const std::vector<Case> cases = {
      {"own order", Type::normal, Direction::increase, {clip10, twin1, clip2, twin2}},
      {"own order reversed", Type::normal, Direction::decrease, {twin2, clip2, twin1, clip10}},
      {"name: numbers by value, equal names keep order", Type::fileName, Direction::increase, {clip2, clip10, twin1, twin2}},
      {"name decreasing, equal names keep order", Type::fileName, Direction::decrease, {twin1, twin2, clip10, clip2}},
      {"duration", Type::duration, Direction::increase, {clip10, twin2, twin1, clip2}},
      {"duration decreasing", Type::duration, Direction::decrease, {twin1, clip2, twin2, clip10}},
      {"type, case-insensitive", Type::fileType, Direction::increase, {twin1, clip2, twin2, clip10}},
      {"type decreasing", Type::fileType, Direction::decrease, {clip10, clip2, twin2, twin1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesOf(ZQPlayerPlayListSortManager::sortedItems(list, c.type, c.direction)), namesOf(c.expected)) << c.name;
  }
  EXPECT_TRUE(ZQPlayerPlayListSortManager::sortedItems({}, Type::fileName, Direction::decrease).empty());
}

// Long lists sort by keys made once: every pair of keys must fall as the texts themselves compare.
TEST(PlayListSort, SortKeysOrderAsTheirTexts) {
  playListModelTestApp();
  const std::vector<std::string> texts = {"clip 2",  "clip 10", "Clip 2",   "clip 02", "clip2",  "a",      "A",
                                          "b",       "",        "ä",        "z",       "Été",    "ete",    "电影 1",
                                          "电影 10", "电影 9",  "file1.mp4", "file01.mp4", "9",   "10",     "x y",
                                          "x  y",    "x-y",     ".hidden",  "Z 100",   "z 20"};
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      const int texts = ZQPlayerPlayListStringCompare::compare(a, b);
      const int keys = ZQPlayerPlayListStringCompare::sortKey(a).compare(ZQPlayerPlayListStringCompare::sortKey(b));
      EXPECT_EQ((texts > 0) - (texts < 0), (keys > 0) - (keys < 0)) << "'" << a << "' against '" << b << "'";
    }
  }
}

TEST(PlayListSort, FileTypeKey) {
  playListModelTestApp();
  struct Case {
    const char* url;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"file:///m/a.tar.gz", "gz"}, {"file:///m/README", "README"}, {"file:///m/...", ""},
      {"file:///m/.hidden", "hidden"}, {"https://h/v/index.m3u8", "m3u8"}, {"file:///m/trail.", "trail"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQPlayerPlayListSortManager::fileTypeKey(QUrl(c.url)), c.key) << c.url;
}

TEST(PlayListSort, RemembersTheChoice) {
  playListModelTestApp();
  TestStore store;
  ZQPlayerPlayListSortManager manager(store.get());
  EXPECT_EQ(manager.sortTypes(), (std::vector<Type>{Type::normal, Type::fileName, Type::duration, Type::fileType}));
  EXPECT_EQ(manager.sortTitles().size(), 4u);
  EXPECT_EQ(manager.storedSortType(), Type::normal);
  EXPECT_EQ(manager.storedSortIncreaseDecreaseType(), Direction::increase);

  manager.saveSortType(Type::duration);
  manager.saveSortIncreaseDecreaseType(Direction::decrease);
  EXPECT_EQ(store.text("kSortTypeKey"), "2");
  EXPECT_EQ(store.text("kSortIncreaseDecreaseTypeKey"), "1");
  store.reopen();
  ZQPlayerPlayListSortManager again(store.get());
  EXPECT_EQ(again.storedSortType(), Type::duration);
  EXPECT_EQ(again.storedSortIncreaseDecreaseType(), Direction::decrease);

  for (const char* bad : {"7", "-1", "\"2\"", "x"}) {
    store.setText("kSortTypeKey", bad);
    store.setText("kSortIncreaseDecreaseTypeKey", bad);
    EXPECT_EQ(again.storedSortType(), Type::normal) << bad;
    EXPECT_EQ(again.storedSortIncreaseDecreaseType(), Direction::increase) << bad;
  }
}

}  // namespace
