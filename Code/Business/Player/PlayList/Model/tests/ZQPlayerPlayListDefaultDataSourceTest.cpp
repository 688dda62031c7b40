// The default playlist on real files: what is added, in which order, what is stored, what comes
// back after the files are read again, what happens to unreadable data, and the move of a list
// kept in the settings by earlier versions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "PlayListModelTestSupport.h"

namespace {

const char* const kKey = ZQPlayerPlayListDefaultDataSource::kCacheKey;

struct DefaultListFixture : ::testing::Test {
  void SetUp() override { playListModelTestApp(); }

  TestStore store;
  zqtest::TempDir media;

  std::shared_ptr<ZQPlayerPlayListDefaultDataSource> makeList() {
    return std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  }
  // A loaded list over the store.
  std::shared_ptr<ZQPlayerPlayListDefaultDataSource> loadedList() {
    auto list = makeList();
    EXPECT_TRUE(loadAndWait(*list));
    return list;
  }
  ZQPlayerPlayListItemRef mediaEntry(const std::string& relative, const std::string& name = {}) {
    return fileEntry(media.write(relative), name);
  }
  std::vector<std::string> storedURLs() {
    std::vector<std::string> urls;
    for (const auto& object : ZQJson::parse(store.listText())) urls.push_back(object["fileURL"]);
    return urls;
  }
};

TEST_F(DefaultListFixture, WrittenListComesBackAfterTheStoreIsReadAgain) {
  auto list = loadedList();
  auto a = mediaEntry("Season 1/ep 2.mkv"), b = mediaEntry("Season 1/ep 10.mkv"), c = mediaEntry("Other/c.mp4");
  auto web = entry(QUrl("https://example.org/live.m3u8"), "live");
  list->add({a, b, c, web});
  a->setPlaybackTime(65000);
  a->setDuration(1500000);
  b->setDuration(42);
  c->setLocalCoverImageData({1, 2, 3, 4});
  list->save(false);
  flush(*list);

  store.reopen();  // what a new process finds on disk
  auto again = makeList();
  ASSERT_TRUE(loadAndWait(*again));
  EXPECT_EQ(urlsOf(again->innerList()), urlsOf(list->innerList()));
  EXPECT_EQ(namesOf(again->innerList()), (std::vector<std::string>{"c.mp4", "ep 2.mkv", "ep 10.mkv", "live"}));
  const auto back = again->innerList();
  EXPECT_EQ(back[1]->playbackTime(), 65000);
  EXPECT_EQ(back[1]->duration(), 1500000);
  EXPECT_EQ(back[2]->duration(), 42);
  EXPECT_EQ(back[0]->localCoverImageData(), (zq::platform::DefaultsBytes{1, 2, 3, 4}));
  EXPECT_EQ(urlsOf(again->itemList()), urlsOf(back)) << "loading reloads the shown list";
  std::vector<std::string> folders;
  for (const auto& group : again->folderPlayList()) folders.push_back(group->name);
  EXPECT_EQ(folders, (std::vector<std::string>{"URL", "Other", "Season 1"}));
}

TEST_F(DefaultListFixture, ProcessStoreKeepsTheSharedList) {
  auto shared = ZQPlayerPlayListManager::shared().defaultDataSource();
  ASSERT_EQ(shared, ZQPlayerPlayListManager::shared().defaultDataSource());
  ASSERT_TRUE(loadAndWait(*shared));
  auto a = mediaEntry("shared/a.mp4");
  a->setPlaybackTime(3000);
  shared->add({a});
  flush(*shared);

  zq::platform::UserDefaults reread(zq::platform::UserDefaults::standard().filePath());
  auto again = std::make_shared<ZQPlayerPlayListDefaultDataSource>(&reread);
  ASSERT_TRUE(loadAndWait(*again));
  ASSERT_FALSE(again->innerList().empty());
  EXPECT_EQ(again->innerList().front()->fileURL(), a->fileURL());
  EXPECT_EQ(again->innerList().front()->playbackTime(), 3000);
  shared->removeAll();
  flush(*shared);
}

TEST_F(DefaultListFixture, AddSortsByNameAndPutsNewEntriesFirst) {
  auto list = loadedList();
  auto result = list->add({fileEntry("/m/b.mp4"), fileEntry("/m/a10.mp4"), fileEntry("/m/a2.mp4"), fileEntry("/m/A1.mp4")});
  EXPECT_EQ(namesOf(result), (std::vector<std::string>{"A1.mp4", "a2.mp4", "a10.mp4", "b.mp4"}));
  EXPECT_EQ(namesOf(list->innerList()), namesOf(result));
  flush(*list);
  EXPECT_EQ(storedURLs(), urlsOf(result));

  auto second = makeList();
  second->reloadPlayList({});
  auto z = loadedList();
  z->removeAll();
  z->add({fileEntry("/m/z.mp4")});
  z->add({fileEntry("/m/b.mp4"), fileEntry("/m/a.mp4")});
  EXPECT_EQ(namesOf(z->innerList()), (std::vector<std::string>{"a.mp4", "b.mp4", "z.mp4"}));
}

TEST_F(DefaultListFixture, EqualNamesKeepTheirOrder) {
  auto list = loadedList();
  auto first = entry(QUrl("https://h/1"), "same"), second = entry(QUrl("https://h/2"), "Same");
  EXPECT_EQ(list->add({first, second}), (ZQPlayerPlayListItems{first, second}));
}

TEST_F(DefaultListFixture, OnlyPlayableNewEntriesAreAdded) {
  auto list = loadedList();
  const auto before = list->storedListWrites();
  auto listed = fileEntry("/m/listed.mp4");
  list->add({listed});
  flush(*list);
  settle();
  ASSERT_EQ(list->storedListWrites(), before + 1);

  struct Case {
    const char* name;
    ZQPlayerPlayListItemRef item;
  };
  const std::vector<Case> cases = {
      {"ftp", entry(QUrl("ftp://h/a.mp4"), "a")},
      {"placeholder", std::make_shared<ZQPlayerPlayListItem>()},
      {"placeholder path in a file URL", fileEntry("/x/quorvel_emptyurl/a.mp4")},
      {"listed URL in another object", fileEntry("/m/listed.mp4", "other name")},
      {"rtmp", entry(QUrl("rtmp://h/live"), "live")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list->add({c.item}), (ZQPlayerPlayListItems{c.item})) << c.name << ": still answered";
    list->insert(c.item);
    EXPECT_EQ(list->innerList().size(), 1u) << c.name;
  }
  flush(*list);
  settle();
  EXPECT_EQ(list->storedListWrites(), before + 1) << "nothing added, nothing saved";
  EXPECT_EQ(list->add({}), ZQPlayerPlayListItems{});
}

TEST_F(DefaultListFixture, NamesComeFromTheURL) {
  auto list = loadedList();
  auto movie = entry(QUrl("file:///m/Movie%20One.mkv"));
  auto named = entry(QUrl("file:///m/x.mkv"), "Kept");
  list->add({movie, named});
  EXPECT_EQ(movie->fileName(), "Movie One.mkv");
  EXPECT_EQ(named->fileName(), "Kept");
  auto inserted = entry(QUrl("https://h/path/clip%231.mp4"));
  list->insert(inserted);
  EXPECT_EQ(inserted->fileName(), "clip#1.mp4");
  EXPECT_EQ(list->innerList().front(), inserted);
}

TEST_F(DefaultListFixture, LoadingLeavesOutTrashButKeepsFilesAbsentForNow) {
  const std::string trashed = media.write(".Trash/gone.mp4");
  const std::string present = media.write("here.mp4");
  const QUrl unmounted = fileURL("/media/usb/Films/missing.mp4");
  ZQJson array = ZQJson::array();
  for (const QUrl& url : {fileURL(trashed), unmounted, QUrl("https://h/v.mp4"), fileURL(present)}) {
    array.push_back(ZQPlayerPlayListItem(url).toJson());
  }
  store.setText(kKey, array.dump());
  auto list = loadedList();
  const std::vector<std::string> kept{urlsOf({entry(unmounted)})[0], "https://h/v.mp4", urlsOf({fileEntry(present)})[0]};
  EXPECT_EQ(urlsOf(list->innerList()), kept);
  // A later save writes the absent entry back: the drive may come back.
  list->add({fileEntry(media.write("new.mp4"))});
  flush(*list);
  settle();
  EXPECT_NE(store.listText().find("missing.mp4"), std::string::npos) << store.listText();
}

TEST_F(DefaultListFixture, LoadingANonEmptyListReadsNothing) {
  auto list = loadedList();
  list->add({fileEntry("/m/a.mp4")});
  store.setListText("[]");
  bool done = false;
  list->loadPlayList([&done] { done = true; });
  EXPECT_TRUE(done) << "called before returning";
  EXPECT_EQ(list->innerList().size(), 1u);
}

TEST_F(DefaultListFixture, RemovalComparesURLsAndSavesOnlyOnChange) {
  auto list = loadedList();
  auto a = fileEntry("/m/a.mp4"), b = fileEntry("/m/b.mp4");
  list->add({a, b});
  flush(*list);
  settle();
  const auto before = list->storedListWrites();

  list->remove({});
  list->remove({fileEntry("/m/not-listed.mp4")});
  flush(*list);
  settle();
  EXPECT_EQ(list->storedListWrites(), before);

  list->remove({fileEntry("/m/a.mp4")});  // another object, same URL
  EXPECT_EQ(list->innerList(), (ZQPlayerPlayListItems{b}));
  EXPECT_EQ(list->itemList(), (ZQPlayerPlayListItems{b}));
  flush(*list);
  EXPECT_EQ(storedURLs(), urlsOf({b}));
}

TEST_F(DefaultListFixture, RemoveAllStoresAnEmptyListAndDropsBookmarks) {
  auto list = loadedList();
  auto a = mediaEntry("bm/a.mp4"), b = mediaEntry("bm/b.mp4");
  ZQBookMark::saveNow(a->fileURL());
  ZQBookMark::saveNow(b->fileURL());
  list->add({a, b});
  list->removeAll();
  flush(*list);
  EXPECT_EQ(store.listText(), "[]");
  EXPECT_TRUE(spinUntil([&] { return !ZQBookMark::startAccessing(a->fileURL()) && !ZQBookMark::startAccessing(b->fileURL()); }));
}

TEST_F(DefaultListFixture, UnreadableStoredListIsKeptAsideOnce) {
  const std::string present = media.write("keep.mp4");
  ZQJson mixed = ZQJson::array();
  mixed.push_back(ZQPlayerPlayListItem(fileURL(present), "keep.mp4", 7000, 9000).toJson());
  mixed.push_back(ZQJson{{"fileURL", 42}});
  struct Case {
    const char* name;
    std::string stored;
    bool inSettings;
    std::vector<std::string> loaded;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{not json", false, {}},
      {"not a list", R"({"fileURL":"file:///a"})", false, {}},
      {"one entry of a wrong shape", mixed.dump(), false, {"keep.mp4"}},
      {"held by the settings and not JSON", "{not json", true, {}},
  };
  for (const auto& c : cases) {
    TestStore own;
    // Three starts that each find the same unreadable list keep one copy of it.
    for (int start = 0; start < 3; ++start) {
      if (c.inSettings) own.setText(kKey, c.stored); else own.setListText(c.stored);
      own.reopen();
      auto list = std::make_shared<ZQPlayerPlayListDefaultDataSource>(own.get());
      ASSERT_TRUE(loadAndWait(*list)) << c.name;
      EXPECT_EQ(namesOf(list->innerList()), c.loaded) << c.name;
    }
    auto list = std::make_shared<ZQPlayerPlayListDefaultDataSource>(own.get());
    ASSERT_TRUE(loadAndWait(*list)) << c.name;
    list->add({entry(QUrl("https://h/new"), "new")});
    flush(*list);

    std::vector<std::filesystem::path> aside;
    for (const auto& file : std::filesystem::directory_iterator(own.dir.path())) {
      if (file.path().filename().string().rfind("PlayList.json.broken-", 0) == 0) aside.push_back(file.path());
    }
    ASSERT_EQ(aside.size(), 1u) << c.name;
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.stored)
        << c.name << ": the original bytes are kept";
    EXPECT_NE(own.listText().find("https://h/new"), std::string::npos) << c.name;
    EXPECT_EQ(own.text(kKey), "<absent>") << c.name << ": the settings let go of the list";
  }
}

TEST_F(DefaultListFixture, EntriesAddedBeforeTheStoredListArrivesAreNotLost) {
  const std::string x = media.write("x.mp4"), y = media.write("y.mp4");
  {
    auto list = loadedList();
    list->add({fileEntry(x), fileEntry(y)});
    flush(*list);
  }
  store.reopen();
  auto list = makeList();
  // The opened file reaches the list before anyone loaded it.
  auto z = entry(QUrl("https://h/z.mp4"), "z");
  list->add({z});
  list->remove({fileEntry(y)});
  ASSERT_TRUE(loadAndWait(*list));
  EXPECT_EQ(namesOf(list->innerList()), (std::vector<std::string>{"z", "x.mp4"}));
  flush(*list);
  store.reopen();
  EXPECT_EQ(storedURLs(), urlsOf(list->innerList()));
}

TEST_F(DefaultListFixture, SavesWhileEntriesChangeStayReadable) {
  auto list = loadedList();
  ZQPlayerPlayListItems items;
  for (int i = 0; i < 30; ++i) items.push_back(entry(QUrl(QString("https://h/%1").arg(i)), std::to_string(i)));
  list->add(items);
  for (int round = 1; round <= 200; ++round) {
    for (auto& item : items) item->setPlaybackTime(round * 1000);
    items[round % items.size()]->setLocalCoverImageData(zq::platform::DefaultsBytes(512, static_cast<uint8_t>(round)));
    list->save(false);
  }
  flush(*list);
  store.reopen();
  auto again = makeList();
  ASSERT_TRUE(loadAndWait(*again));
  ASSERT_EQ(again->innerList().size(), items.size());
  for (const auto& item : again->innerList()) EXPECT_EQ(item->playbackTime(), 200000) << "the last save wins";
}

}  // namespace
