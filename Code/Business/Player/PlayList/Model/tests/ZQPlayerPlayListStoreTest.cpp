// The playlist's own files: what the pure reader takes, the move out of the settings, covers as
// files, coalesced saves, a long list loaded off the main thread, and writers killed mid-write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <fstream>
#include <iterator>
#include <random>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListStore.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "PlayListModelTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in a folder that contain the text.
std::vector<std::string> namesWith(const fs::path& folder, const std::string& text) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(text) != std::string::npos) names.push_back(name);
  }
  return names;
}

struct StoreFixture : ::testing::Test {
  void SetUp() override { playListModelTestApp(); }
  TestStore store;
  ZQPlayerPlayListStore::Paths paths() const { return ZQPlayerPlayListStore::pathsBeside(store.store->filePath()); }
};

TEST(PlayListStoreParse, TakesWhatReadsAndNeverLeavesTheCoverFolder) {
  const std::string cover = std::string(40, 'a') + ".jpg";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t entries;
    bool unreadable;
    std::string coverFile;  // of the first entry
  };
  const std::vector<Case> cases = {
      {"a list with a cover name", R"([{"fileURL":"https://h/a","localCoverImageName":")" + cover + R"("}])", 1, false,
       "/covers/" + cover},
      {"empty", "[]", 0, false, ""},
      {"not JSON", "[{", 0, true, ""},
      {"not a list", "{}", 0, true, ""},
      {"a name that climbs out", R"([{"fileURL":"https://h/a","localCoverImageName":"../../etc/passwd"}])", 1, false, ""},
      {"a name of a wrong type", R"([{"fileURL":"https://h/a","localCoverImageName":7},{"fileURL":"https://h/b"}])", 1,
       true, ""},
      {"an entry of a wrong shape among good ones", R"([{"fileURL":1},{"fileURL":"https://h/b"}])", 1, true, ""},
      {"an older entry with its cover inline", R"([{"fileURL":"https://h/a","localCoverImageData":"AQID"}])", 1, false, ""},
      {"deeply nested junk", std::string(5000, '[') + std::string(5000, ']'), 0, true, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ZQPlayerPlayListStore::parse(c.bytes, "/covers");
    EXPECT_EQ(parsed.items.size(), c.entries) << c.name;
    EXPECT_EQ(parsed.unreadable, c.unreadable) << c.name;
    if (!parsed.items.empty()) EXPECT_EQ(parsed.items[0]->localCoverImageFile(), c.coverFile) << c.name;
  }
  const auto inline_ = ZQPlayerPlayListStore::parse(R"([{"fileURL":"https://h/a","localCoverImageData":"AQID"}])", "/c");
  EXPECT_EQ(inline_.items[0]->localCoverImageData(), (zq::platform::DefaultsBytes{1, 2, 3}));
}

TEST_F(StoreFixture, AListHeldByTheSettingsMovesOutOnceWithItsCoversAsFiles) {
  const zq::platform::DefaultsBytes jpeg(53 * 1024, 0x5a);
  ZQJson old = ZQJson::array();
  for (int i = 0; i < 20; ++i) {
    ZQPlayerPlayListItem item(QUrl(QString("https://h/%1.mp4").arg(i)), std::to_string(i), i * 1000, 60000);
    if (i % 2 == 0) item.setLocalCoverImageData(jpeg);
    old.push_back(item.toJson());
  }
  store.setText(ZQPlayerPlayListDefaultDataSource::kCacheKey, old.dump());
  store.setText(std::string(ZQPlayerPlayListDefaultDataSource::kUnreadableKeyPrefix) + "1", "{kept");
  store->set("someSetting", 3);
  const auto settingsBefore = fs::file_size(store->filePath());

  store.reopen();
  auto list = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  ASSERT_TRUE(loadAndWait(*list));
  ASSERT_EQ(list->innerList().size(), 20u);
  EXPECT_EQ(list->innerList()[4]->playbackTime(), 4000);
  EXPECT_EQ(list->innerList()[4]->localCoverImageData(), jpeg) << "the cover reads back from its file";
  EXPECT_FALSE(list->innerList()[4]->localCoverImageFile().empty()) << "and is not held in memory";
  EXPECT_FALSE(list->innerList()[3]->hasCoverImage());

  store.reopen();
  EXPECT_EQ(store.text(ZQPlayerPlayListDefaultDataSource::kCacheKey), "<absent>");
  EXPECT_EQ(store->integerForKey("someSetting"), 3);
  EXPECT_LT(fs::file_size(store->filePath()) * 50, settingsBefore) << "the settings file no longer holds the list";
  EXPECT_LT(fs::file_size(paths().listFile), 53u * 1024) << "the list refers to covers by name";
  EXPECT_EQ(namesWith(paths().coverFolder, ".jpg").size(), 1u) << "ten equal covers are one file";
  EXPECT_EQ(namesWith(store.dir.path(), "PlayList.json.broken-").size(), 1u) << "the copy kept in the settings moved out";

  // A second start reads the list file and finds nothing left to move.
  auto again = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  ASSERT_TRUE(loadAndWait(*again));
  EXPECT_EQ(urlsOf(again->innerList()), urlsOf(list->innerList()));
  EXPECT_EQ(again->innerList()[0]->localCoverImageData(), jpeg);

  // A removed entry's cover goes at the next start once nothing refers to it.
  again->removeAll();
  flush(*again);
  auto third = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  ASSERT_TRUE(loadAndWait(*third));
  EXPECT_TRUE(namesWith(paths().coverFolder, ".jpg").empty());
}

TEST_F(StoreFixture, SavesInQuickSuccessionAreWrittenOnceAsOfTheLastSave) {
  auto list = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  ASSERT_TRUE(loadAndWait(*list));
  auto a = entry(QUrl("https://h/a"), "a");
  list->add({a});
  for (int i = 1; i <= 100; ++i) {
    a->setPlaybackTime(i * 1000);
    list->save(false);
  }
  // Changed after the last save: not what a save stored.
  a->setPlaybackTime(999999);
  EXPECT_TRUE(spinUntil([&] { return list->storedListWrites() >= 1; }));
  settle();
  EXPECT_EQ(list->storedListWrites(), 1u);
  const auto stored = ZQPlayerPlayListStore::parse(store.listText(), paths().coverFolder);
  ASSERT_EQ(stored.items.size(), 1u);
  EXPECT_EQ(stored.items[0]->playbackTime(), 100000);
}

TEST_F(StoreFixture, ALongListLoadsWhileTheMainThreadKeepsAnswering) {
  ZQJson array = ZQJson::array();
  for (int i = 0; i < 30000; ++i) {
    array.push_back({{"fileURL", "https://h/" + std::to_string(i) + ".mp4"}, {"fileName", std::to_string(i)}});
  }
  store.setListText(array.dump());
  auto list = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  // A forwarded request of 2,000 addresses arrives before the stored list: half of them are listed already.
  ZQPlayerPlayListItems forwarded;
  for (int i = 29000; i < 31000; ++i) forwarded.push_back(entry(QUrl(QString("https://h/%1.mp4").arg(i))));
  list->add(forwarded);

  std::vector<std::string> order;
  bool loaded = false;
  list->loadPlayList([&] {
    loaded = true;
    order.push_back("loaded");
  });
  // Pings posted while the list is read are answered before it arrives: nothing holds the main thread.
  for (int i = 0; i < 3; ++i) {
    zq::platform::DispatchQueue::main()->async([&order] { order.push_back("ping"); });
  }
  ASSERT_TRUE(spinUntil([&] { return loaded; }));
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.back(), "loaded");
  EXPECT_EQ(std::count(order.begin(), order.end(), "ping"), 3);

  const auto inner = list->innerList();
  ASSERT_EQ(inner.size(), 31000u) << "each URL once";
  EXPECT_EQ(inner.front()->fileName(), "29000.mp4") << "what was added first stays in front";
  EXPECT_EQ(ZQPlayerPlayListItemList::urlText(inner.back()->fileURL()), "https://h/28999.mp4");
}

// A child that stores the list again and again, telling each finished write on a pipe.
[[noreturn]] void writeForever(const ZQPlayerPlayListStore::Paths& paths, int out) {
  ZQPlayerPlayListStore store(paths);
  std::vector<ZQPlayerPlayListItemRef> items;
  for (int i = 0; i < 400; ++i) {
    items.push_back(std::make_shared<ZQPlayerPlayListItem>(QUrl(QString("https://h/%1").arg(i)), std::to_string(i)));
  }
  for (std::int64_t generation = 1;; ++generation) {
    std::vector<ZQPlayerPlayListItem::Snapshot> snapshots;
    for (auto& item : items) {
      item->setPlaybackTime(generation);
      // A new cover now and then, so cover files are cut off too.
      if (generation % 3 == 0 && item == items[generation % items.size()]) {
        item->setLocalCoverImageData(zq::platform::DefaultsBytes(20000, static_cast<std::uint8_t>(generation)));
      }
      snapshots.push_back(item->snapshot());
    }
    if (!store.write(snapshots)) ::_exit(3);
    const std::string line = std::to_string(generation) + "\n";
    if (::write(out, line.data(), line.size()) < 0) ::_exit(4);
  }
}

TEST_F(StoreFixture, AWriterKilledMidWriteLosesNothingAndTheNextStartLeavesNoTempFile) {
  const auto where = paths();
  std::mt19937 random(12345);
  int sawTemporaries = 0;
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeForever(where, fds[1]);
    }
    ::close(fds[1]);
    // Wait for a few finished writes, then kill at some point of the next ones.
    std::int64_t acknowledged = 0;
    const int wanted = 1 + static_cast<int>(random() % 4);
    std::string pending;
    while (acknowledged < wanted) {
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') {
        acknowledged = std::stoll(pending);
        pending.clear();
      } else {
        pending.push_back(c);
      }
    }
    ::usleep(random() % 4000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The last acknowledged generation may have been followed by more before the kill.
    char rest[4096];
    while (::read(fds[0], rest, sizeof rest) > 0) {
    }
    ::close(fds[0]);
    ASSERT_GE(acknowledged, 1) << "round " << round;

    sawTemporaries += !namesWith(where.listFile.parent_path(), ".tmp-").empty() ||
                      !namesWith(where.coverFolder, ".tmp-").empty();
    const auto parsed = ZQPlayerPlayListStore::parse(readText(where.listFile), where.coverFolder);
    ASSERT_FALSE(parsed.unreadable) << "round " << round;
    ASSERT_EQ(parsed.items.size(), 400u) << "round " << round;
    EXPECT_GE(parsed.items[0]->playbackTime(), acknowledged) << "round " << round;
    for (const auto& item : parsed.items) {
      const std::string cover = item->localCoverImageFile();
      if (!cover.empty()) EXPECT_EQ(item->localCoverImageData().size(), 20000u) << cover;
    }

    // The next start removes what the cut-off writes left.
    ZQPlayerPlayListStore next(where);
    next.load(*store, ZQPlayerPlayListDefaultDataSource::kCacheKey, ZQPlayerPlayListDefaultDataSource::kUnreadableKeyPrefix);
    EXPECT_TRUE(namesWith(where.listFile.parent_path(), ".tmp-").empty()) << "round " << round;
    EXPECT_TRUE(namesWith(where.coverFolder, ".tmp-").empty()) << "round " << round;
  }
  // Not asserted (timing decides it), but told: how often a kill landed inside a write.
  std::printf("kills that left temp files: %d of 25\n", sawTemporaries);
}

}  // namespace
