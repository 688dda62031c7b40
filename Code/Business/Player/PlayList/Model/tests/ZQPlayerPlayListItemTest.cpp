// Playlist entries: their stored form, and the folder groups and shuffle derived from lists.
#include <gtest/gtest.h>

#include <set>

#include "Business/Player/PlayList/Model/ZQPlayerFolderPlayListItem.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"
#include "PlayListModelTestSupport.h"

namespace {

TEST(PlayListItem, ReadsItsStoredForm) {
  playListModelTestApp();
  struct Case {
    const char* name;
    const char* json;
    bool readable;
    std::string url;  // "placeholder" for the placeholder URL
    std::string fileName;
    int64_t playbackTime, duration;
    std::string cover;
  };
  const std::vector<Case> cases = {
      {"no keys", "{}", true, "placeholder", "", 0, 0, ""},
      {"null time", R"({"playbackTime":null})", true, "placeholder", "", 0, 0, ""},
      {"only the URL", R"({"fileURL":"file:///m/Movie%20One.mkv"})", true, "file:///m/Movie%20One.mkv", "", 0, 0, ""},
      {"all keys and an unknown one",
       R"({"fileURL":"https://h/v.m3u8","fileName":"v","playbackTime":5000,"duration":90000,"localCoverImageData":"AQID","x":1})",
       true, "https://h/v.m3u8", "v", 5000, 90000, "\x01\x02\x03"},
      {"time as text", R"({"playbackTime":"5"})", false, "", "", 0, 0, ""},
      {"URL as number", R"({"fileURL":5})", false, "", "", 0, 0, ""},
      {"empty URL text", R"({"fileURL":""})", false, "", "", 0, 0, ""},
      {"cover that is no Base64", R"({"localCoverImageData":"@@@"})", false, "", "", 0, 0, ""},
      {"not an object", "[]", false, "", "", 0, 0, ""},
  };
  for (const auto& c : cases) {
    auto item = ZQPlayerPlayListItem::fromJson(ZQJson::parse(c.json));
    ASSERT_EQ(item != nullptr, c.readable) << c.name;
    if (!item) continue;
    if (c.url == "placeholder") {
      EXPECT_TRUE(item->isPlaceholder()) << c.name;
    } else {
      EXPECT_EQ(ZQPlayerPlayListItemList::urlText(item->fileURL()), c.url) << c.name;
    }
    EXPECT_EQ(item->fileName(), c.fileName) << c.name;
    EXPECT_EQ(item->playbackTime(), c.playbackTime) << c.name;
    EXPECT_EQ(item->duration(), c.duration) << c.name;
    const auto cover = item->localCoverImageData();
    EXPECT_EQ(std::string(cover.begin(), cover.end()), c.cover) << c.name;
  }
}

TEST(PlayListItem, WritesAllFiveKeys) {
  playListModelTestApp();
  ZQPlayerPlayListItem plain;
  const ZQJson json = plain.toJson();
  EXPECT_EQ(json.size(), 5u);
  EXPECT_NE(json["fileURL"].get<std::string>().find("quorvel_emptyurl"), std::string::npos);
  EXPECT_EQ(json["fileName"], "");
  EXPECT_EQ(json["playbackTime"], 0);
  EXPECT_EQ(json["duration"], 0);
  EXPECT_EQ(json["localCoverImageData"], "");

  ZQPlayerPlayListItem full(fileURL("/m/a b#1.mp4"), "a b#1.mp4", 1234, 567890);
  full.setLocalCoverImageData({0xff, 0x00, 0x10});
  auto back = ZQPlayerPlayListItem::fromJson(full.toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileURL(), full.fileURL());
  EXPECT_EQ(back->fileURL().toLocalFile(), "/m/a b#1.mp4");
  EXPECT_EQ(back->fileName(), "a b#1.mp4");
  EXPECT_EQ(back->playbackTime(), 1234);
  EXPECT_EQ(back->duration(), 567890);
  EXPECT_EQ(back->localCoverImageData(), full.localCoverImageData());
}

TEST(FolderGrouping, GroupsByFolderWithNetworkEntriesFirst) {
  playListModelTestApp();
  auto one = fileEntry("/A/1.mp4"), web = entry(QUrl("https://h/x.mp4")), two = fileEntry("/B/2.mp4"),
       three = fileEntry("/A/3.mp4");
  auto groups = ZQPlayerPlayListFolderProcessor::group({one, web, two, three});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->name, "URL");
  EXPECT_EQ(groups[0]->path, "URL");
  EXPECT_EQ(groups[0]->items, (ZQPlayerPlayListItems{web}));
  EXPECT_EQ(groups[1]->name, "A");
  EXPECT_EQ(groups[1]->path, "file:///A/");
  EXPECT_EQ(groups[1]->items, (ZQPlayerPlayListItems{one, three}));
  EXPECT_EQ(groups[2]->items, (ZQPlayerPlayListItems{two}));
  for (const auto& g : groups) EXPECT_FALSE(g->isExpanded);

  auto index = ZQPlayerPlayListFolderProcessor::relativeIndexCache(groups);
  EXPECT_EQ(index[one->fileURL()], 0);
  EXPECT_EQ(index[three->fileURL()], 1);
  EXPECT_EQ(index[two->fileURL()], 0);
  EXPECT_EQ(index[web->fileURL()], 0);
  EXPECT_EQ(ZQPlayerPlayListFolderProcessor::pureList(groups), (ZQPlayerPlayListItems{web, one, three, two}));
  EXPECT_EQ(ZQPlayerPlayListFolderProcessor::tiledList(groups).size(), 3u) << "collapsed: headers only";
}

TEST(FolderGrouping, EdgeFolders) {
  playListModelTestApp();
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, std::string>> groups;  // name, path
  };
  const std::vector<Case> cases = {
      {"files only", {"file:///x/a.mp4"}, {{"x", "file:///x/"}}},
      {"network only", {"https://h/a", "http://h/b"}, {{"URL", "URL"}}},
      {"root folder", {"file:///a.mp4"}, {{"/", "file:///"}}},
      {"same name elsewhere", {"file:///x/Season/1.mkv", "file:///y/Season/1.mkv"},
       {{"Season", "file:///x/Season/"}, {"Season", "file:///y/Season/"}}},
      {"encoded folder", {"file:///m/My%20Films/a.mkv"}, {{"My Films", "file:///m/My%20Films/"}}},
      {"folders taking turns", {"file:///x/1.mp4", "file:///y/2.mp4", "file:///x/3.mp4", "file:///x/sub/4.mp4"},
       {{"x", "file:///x/"}, {"y", "file:///y/"}, {"sub", "file:///x/sub/"}}},
      {"the same path on a shared drive", {"file:///s/a.mp4", "file://nas/s/b.mp4"},
       {{"s", "file:///s/"}, {"s", "file://nas/s/"}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    ZQPlayerPlayListItems list;
    for (const auto& u : c.urls) list.push_back(entry(QUrl(QString::fromStdString(u))));
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& g : ZQPlayerPlayListFolderProcessor::group(list)) got.emplace_back(g->name, g->path);
    EXPECT_EQ(got, c.groups) << c.name;
  }
}

TEST(FolderGrouping, DataSourceDerivesAndExpandsInPlace) {
  playListModelTestApp();
  TestStore store;
  auto defaultList = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  ZQPlayerPlayListTemporaryDataSource list("q", defaultList, store.get());
  auto a1 = fileEntry("/A/1.mp4"), b2 = fileEntry("/B/2.mp4"), a3 = fileEntry("/A/3.mp4");
  list.reloadPlayList({a1, b2, a3});
  EXPECT_EQ(list.itemList(), (ZQPlayerPlayListItems{a1, b2, a3}));
  EXPECT_TRUE(list.innerList().empty()) << "a reload leaves the stored list alone";
  const auto shuffled = list.shuffleList();
  EXPECT_EQ(std::set(shuffled.begin(), shuffled.end()), std::set<ZQPlayerPlayListItemRef>({a1, b2, a3}));
  EXPECT_EQ(list.folderTiledPurePlayList(), (ZQPlayerPlayListItems{a1, a3, b2}));

  list.folderPlayList()[0]->isExpanded = true;  // the groups are shared, as the panel changes them
  list.reloadFolderTiledList();
  const auto tiled = list.folderTiledPlayList();
  ASSERT_EQ(tiled.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<ZQPlayerFolderPlayListItemRef>(tiled[0]));
  EXPECT_EQ(std::get<ZQPlayerPlayListItemRef>(tiled[1]), a1);
  EXPECT_EQ(std::get<ZQPlayerPlayListItemRef>(tiled[2]), a3);
  EXPECT_TRUE(std::holds_alternative<ZQPlayerFolderPlayListItemRef>(tiled[3]));

  list.reloadPlayList({a1});
  EXPECT_FALSE(list.folderPlayList()[0]->isExpanded) << "a reload makes new, collapsed groups";
  list.reloadPlayList({});
  EXPECT_TRUE(list.itemList().empty());
  EXPECT_TRUE(list.shuffleList().empty());
  EXPECT_TRUE(list.folderPlayList().empty());
  EXPECT_TRUE(list.folderTiledPlayList().empty());
  EXPECT_TRUE(list.folderTiledPurePlayList().empty());
  EXPECT_TRUE(list.folderTiledItemRelativeIndexCache().empty());
}

TEST(Shuffle, KeepsEveryEntryOnce) {
  playListModelTestApp();
  ZQPlayerPlayListItems empty;
  ZQPlayerPlayListShuffleProcessor::shuffle(empty);
  EXPECT_TRUE(empty.empty());
  ZQPlayerPlayListItems list;
  for (int i = 0; i < 50; ++i) list.push_back(fileEntry("/m/" + std::to_string(i)));
  auto shuffled = list;
  bool moved = false;
  for (int round = 0; round < 5 && !moved; ++round) {
    ZQPlayerPlayListShuffleProcessor::shuffle(shuffled);
    moved = shuffled != list;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(std::set(shuffled.begin(), shuffled.end()), std::set(list.begin(), list.end()));
}

}  // namespace
