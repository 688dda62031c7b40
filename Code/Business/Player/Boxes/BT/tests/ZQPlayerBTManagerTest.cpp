// The torrent manager over the real engine and a seeder of our own on 127.0.0.1, inside a
// private network namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <random>

#include "BTTestSupport.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTFileRemoval.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskEvent.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/TempDir.h"
#include "zqtest/TorrentSeeder.h"

namespace fs = std::filesystem;
using State = ZQPlayerBTTaskDownloadState;

namespace {

bool g_inNamespace = false;

using zqtest::randomBytes;

std::string read(const fs::path& p) { return zqtest::TempDir::read(p); }

// A finished torrent's last pieces may still be on their way from the engine's write buffer to the
// file for a moment: the file holds the contents within a few seconds.
bool holds(const fs::path& p, const std::string& contents) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read(p) != contents) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class AlertRecorder : public ZQPlayerBTTaskEvent {
 public:
  void onAlert(std::int32_t type, const std::shared_ptr<Corvex::BTAlertObject>&) override { types.push_back(type); }
  std::vector<std::int32_t> types;
};

class ZQPlayerBTManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_inNamespace) GTEST_SKIP() << "no private network namespace here";
    seeder = std::make_unique<zqtest::TorrentSeeder>();
    save = tmp.str() + "/save";
    fs::create_directories(save);
    movie = zqtest::writeTorrentFile(tmp.str() + "/movie.torrent", "movie", movieEntries);
    ASSERT_TRUE(seeder->seed(movie, movieEntries, tmp.str() + "/seed"));
  }
  void TearDown() override {
    manager.reset();
    if (store) store->flushSaves();
  }

  ZQPlayerBTManager::Options options() {
    ZQPlayerBTManager::Options o;
    o.settings.listenInterfaces = "127.0.0.1:0";
    o.settings.enableDht = o.settings.enableLsd = o.settings.enableUpnp = o.settings.enableNatpmp = false;
    o.settings.enableUtp = false;
    o.settings.staticPeers = {seeder->endpoint()};
    o.settings.allowLocalPeers = true;
    o.settings.tickIntervalMs = 100;
    o.settings.minReconnectSeconds = 1;
    o.resumePath = tmp.str() + "/resumeFiles";
    o.deviceId = "mac_test";
    o.metadataTimeout = metadataTimeout;
    return o;
  }
  // A launch: a store over the defaults file, loaded, and a manager over it.
  void launch() {
    manager.reset();
    if (store) store->flushSaves();
    store = std::make_unique<ZQPlayerBTTaskListManager>(defaults);
    bool loaded = false;
    store->loadAsync([&] { loaded = true; });
    // The manager comes first, as when a window asks for it early: the tasks resume after the load.
    manager = ZQPlayerBTManager::make(*store, options());
    manager->alertPresenter = [this](const std::string& key, ZQAlertStyle) { alerts.push_back(key); };
    ASSERT_FALSE(store->isLoaded());
    ASSERT_TRUE(btSpinUntil([&] { return loaded; }));
  }
  // Polls the engine, as the task list does, until the task satisfies the condition.
  bool waitTask(const std::string& hash, const std::function<bool(const ZQPlayerBTTaskItem&)>& condition) {
    return btSpinUntil([&] {
      const auto task = store->task(hash);
      if (task && condition(*task)) return true;
      manager->quillet()->queryTorrentState(hash);
      return false;
    });
  }
  bool waitComplete(const std::string& hash, std::int64_t wanted) {
    return waitTask(hash, [wanted](const ZQPlayerBTTaskItem& t) {
      return t.downloadState == State::complete && t.totalSize == wanted && t.downloadSize == wanted;
    });
  }

  zqtest::TempDir tmp;
  zq::platform::UserDefaults defaults{tmp / "defaults.json"};
  std::unique_ptr<zqtest::TorrentSeeder> seeder;
  std::unique_ptr<ZQPlayerBTTaskListManager> store;
  std::shared_ptr<ZQPlayerBTManager> manager;
  std::vector<std::string> alerts;
  std::chrono::milliseconds metadataTimeout{10000};
  std::string save;
  const std::vector<zqtest::TorrentEntry> movieEntries{{{"video.mp4"}, randomBytes(150000, 1), {}},
                                                       {{"extra", "notes.txt"}, randomBytes(20000, 2), {}}};
  zqtest::TorrentFile movie;
};

TEST_F(ZQPlayerBTManagerTest, TorrentAndMagnetBecomeTasksThatDownloadCompletely) {
  launch();
  auto recorder = std::make_shared<AlertRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerBTTaskEvent>(recorder);

  manager->downloadTorrent(movie.path, save, {0, 1}, true);
  const auto task = store->task(movie.hash);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->sourceType, ZQPlayerBTTaskSourceType::torrent);
  EXPECT_EQ(task->sourceURL, QUrl::fromLocalFile(QString::fromStdString(movie.path)));
  EXPECT_EQ(task->name, "movie");
  ASSERT_EQ(task->fileList.size(), 2u);
  EXPECT_TRUE(task->fileList[0]->isSelect && task->fileList[1]->isSelect);
  ASSERT_TRUE(waitComplete(movie.hash, 170000));
  EXPECT_TRUE(task->fileList[0]->isFinished() && task->fileList[1]->isFinished());
  EXPECT_TRUE(holds(fs::path(save) / "movie/video.mp4", movieEntries[0].contents));
  EXPECT_TRUE(holds(fs::path(save) / "movie/extra/notes.txt", movieEntries[1].contents));
  EXPECT_NE(std::count(recorder->types.begin(), recorder->types.end(), 1001), 0);

  // A magnet: two look-ups of one link wait together, whatever name and trackers follow its hash.
  const std::vector<zqtest::TorrentEntry> show{{{"a.mkv"}, randomBytes(60000, 3), {}}, {{"b.mkv"}, randomBytes(40000, 4), {}}};
  const auto second = zqtest::writeTorrentFile(tmp.str() + "/show.torrent", "show", show);
  ASSERT_TRUE(seeder->seed(second, show, tmp.str() + "/seed"));
  std::vector<std::shared_ptr<Corvex::BTTorrentInfo>> parsed;
  int failures = 0;
  for (const std::string link : {second.magnet() + "&dn=one", second.magnet() + "&dn=two&tr=x"}) {
    manager->parseMagnet(link, save, [&](auto info) { parsed.push_back(info); }, [&](auto&) { ++failures; });
  }
  ASSERT_TRUE(btSpinUntil([&] { return parsed.size() == 2; }));
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(parsed[0] && parsed[1]);
  EXPECT_EQ(parsed[0]->btHash, second.hash);
  manager->downloadMagnet(second.magnet() + "&dn=show", save, {1}, true, false, false);
  const auto magnetTask = store->task(second.hash);
  ASSERT_TRUE(magnetTask);
  EXPECT_EQ(magnetTask->sourceType, ZQPlayerBTTaskSourceType::magnet);
  // The task keeps the whole link, so that its trackers serve again after a restart.
  EXPECT_EQ(magnetTask->sourceURL.toString().toStdString(), second.magnet() + "&dn=show");
  EXPECT_EQ(store->taskList().front(), magnetTask);
  ASSERT_TRUE(waitComplete(second.hash, 40000));
  EXPECT_TRUE(holds(fs::path(save) / "show/b.mkv", show[1].contents));
  EXPECT_FALSE(fs::exists(fs::path(save) / "show/a.mkv"));
  EXPECT_EQ(magnetTask->fileList[0]->downloadSize, 0);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(ZQPlayerBTManagerTest, PausedTaskResumesAndARestartRestoresSelectionAndPause) {
  launch();
  manager->downloadTorrent(movie.path, save, {1}, false);
  ASSERT_TRUE(waitTask(movie.hash, [](auto& t) { return t.downloadState == State::pause && t.totalSize == 20000; }));
  manager->setTask(store->task(movie.hash), false);
  ASSERT_TRUE(waitComplete(movie.hash, 20000));
  EXPECT_TRUE(holds(fs::path(save) / "movie/extra/notes.txt", movieEntries[1].contents));
  EXPECT_FALSE(fs::exists(fs::path(save) / "movie/video.mp4"));

  // Choose the other file too, pause, and quit; the next launch finds both in the resume data.
  manager->downloadTorrent(movie.path, save, {0, 1}, false);
  ASSERT_TRUE(waitTask(movie.hash, [](auto& t) { return t.downloadState == State::pause && t.totalSize == 170000; }));
  ASSERT_EQ(store->taskList().size(), 1u);
  launch();
  const auto restored = store->task(movie.hash);
  ASSERT_TRUE(restored);
  // Forget what the list stored, so that only the engine's report can bring it back.
  restored->totalSize = 0;
  restored->downloadState = State::downloading;
  ASSERT_TRUE(waitTask(movie.hash, [](auto& t) { return t.downloadState == State::pause && t.totalSize == 170000; }));
  EXPECT_TRUE(store->task(movie.hash)->fileList[0]->isSelect);
  manager->setTask(store->task(movie.hash), false);
  ASSERT_TRUE(waitComplete(movie.hash, 170000));
}

TEST_F(ZQPlayerBTManagerTest, ASelectionChangesWithoutTheTorrentFileAndAnUnknownTaskFailsAloud) {
  launch();
  manager->downloadTorrent(movie.path, save, {1}, false);
  ASSERT_TRUE(waitTask(movie.hash, [](auto& t) { return t.downloadState == State::pause && t.totalSize == 20000; }));
  // The .torrent file goes and the program starts again: only the engine's resume data is left.
  fs::remove(movie.path);
  launch();
  auto task = store->task(movie.hash);
  ASSERT_TRUE(task);
  ASSERT_TRUE(manager->changeTorrentTaskSelection(task, {0, 1}, true));
  EXPECT_TRUE(alerts.empty());
  ASSERT_EQ(store->taskList().size(), 1u);
  task = store->task(movie.hash);
  EXPECT_TRUE(task->fileList[0]->isSelect && task->fileList[1]->isSelect);
  ASSERT_TRUE(waitComplete(movie.hash, 170000));
  EXPECT_TRUE(holds(fs::path(save) / "movie/video.mp4", movieEntries[0].contents));

  // Back to one file while the session holds the torrent.
  ASSERT_TRUE(manager->changeTorrentTaskSelection(task, {0}, true));
  EXPECT_FALSE(store->task(movie.hash)->fileList[1]->isSelect);

  // A task whose hash the engine has never seen, and whose file is gone, changes nothing.
  auto stranger = std::make_shared<ZQPlayerBTTaskItem>(*task);
  stranger->btHash = std::string(40, 'a');
  stranger->sourceURL = QUrl::fromLocalFile(QString::fromStdString(tmp.str() + "/gone.torrent"));
  EXPECT_FALSE(manager->changeTorrentTaskSelection(stranger, {0, 1}, true));
  EXPECT_EQ(alerts, std::vector<std::string>{"boxes.bt.download.list.parse.failed"});
  EXPECT_FALSE(store->task(stranger->btHash));
  EXPECT_EQ(store->taskList().size(), 1u);

  // Nor does one whose file now holds another torrent: that torrent is not left in the engine.
  const auto other = zqtest::writeTorrentFile(tmp.str() + "/other.torrent", "other", {{{}, "someone else's", {}}});
  stranger->sourceURL = QUrl::fromLocalFile(QString::fromStdString(other.path));
  EXPECT_FALSE(manager->changeTorrentTaskSelection(stranger, {0}, true));
  EXPECT_EQ(alerts.size(), 2u);
  EXPECT_FALSE(manager->torrentInfo(other.hash));
}

TEST_F(ZQPlayerBTManagerTest, DeletingATaskRemovesExactlyItsFilesAndKeepsAFolderThatWasThere) {
  tmp.write("save/movie/keep.txt", "mine");
  tmp.write("save/other.txt", "mine too");
  launch();
  manager->downloadTorrent(movie.path, save, {0, 1}, true);
  ASSERT_TRUE(waitComplete(movie.hash, 170000));
  manager->deleteTask(store->task(movie.hash));
  EXPECT_FALSE(store->task(movie.hash));
  EXPECT_FALSE(manager->torrentInfo(movie.hash));
  EXPECT_FALSE(fs::exists(fs::path(save) / "movie/video.mp4"));
  EXPECT_FALSE(fs::exists(fs::path(save) / "movie/extra"));
  EXPECT_EQ(read(fs::path(save) / "movie/keep.txt"), "mine");
  EXPECT_EQ(read(fs::path(save) / "other.txt"), "mine too");
  EXPECT_FALSE(fs::exists(tmp.str() + "/resumeFiles/" + movie.hash + ".resume"));

  // A magnet that was only parsed and then cancelled deletes nothing, even a file of its names.
  tmp.write("save/movie/video.mp4", "not from the engine");
  std::shared_ptr<Corvex::BTTorrentInfo> info;
  manager->parseMagnet(movie.magnet(), save, [&](auto i) { info = i; }, [](auto&) {});
  ASSERT_TRUE(btSpinUntil([&] { return info != nullptr; }));
  manager->cancelMagnet(movie.hash, info, save);
  EXPECT_FALSE(manager->torrentInfo(movie.hash));
  EXPECT_EQ(read(fs::path(save) / "movie/video.mp4"), "not from the engine");

  // A magnet that has a task is not cancelled.
  manager->downloadTorrent(movie.path, save, {1}, false);
  manager->cancelMagnet(movie.hash, manager->torrentInfo(movie.hash), save);
  EXPECT_TRUE(manager->torrentInfo(movie.hash));
  EXPECT_TRUE(store->task(movie.hash));
}

TEST_F(ZQPlayerBTManagerTest, MagnetLookUpsTimeOutAloneAndASeekingMagnetDownloadsWhenItsMetadataComes) {
  metadataTimeout = std::chrono::milliseconds(300);
  launch();
  const std::vector<zqtest::TorrentEntry> late{{{"late.mkv"}, randomBytes(30000, 5), {}}, {{"late.txt"}, "text", {}}};
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/late.torrent", "late", late);  // not seeded yet
  std::vector<std::string> failed;
  int completed = 0;
  manager->parseMagnet(torrent.magnet(), save, [&](auto) { ++completed; }, [&](auto& h) { failed.push_back(h); });
  manager->parseMagnet(torrent.magnet() + "&dn=again", save, [&](auto) { ++completed; }, [&](auto& h) { failed.push_back(h); });
  ASSERT_TRUE(btSpinUntil([&] { return failed.size() == 2; }));
  EXPECT_EQ(failed, (std::vector<std::string>{torrent.hash, torrent.hash}));
  EXPECT_EQ(completed, 0);

  manager->addSeekingMagnetTask(torrent.hash, torrent.magnet() + "&dn=late", save, std::nullopt, true, true);
  const auto seeking = store->task(torrent.hash);
  ASSERT_TRUE(seeking);
  EXPECT_EQ(seeking->sourceType, ZQPlayerBTTaskSourceType::seeking_magnet);
  EXPECT_EQ(store->seekingTaskList().size(), 1u);
  // Asking again while it is queued: the tip, and nothing.
  std::optional<std::shared_ptr<Corvex::BTTorrentInfo>> again;
  manager->parseMagnet(torrent.magnet(), save, [&](auto info) { again = info; }, [](auto&) {});
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(*again);
  EXPECT_EQ(alerts, (std::vector<std::string>{"boxes.bt.download.list.repeat.add"}));

  // The seeder gets it: the metadata arrives, the queued magnet becomes a download of its videos.
  ASSERT_TRUE(seeder->seed(torrent, late, tmp.str() + "/seed"));
  ASSERT_TRUE(btSpinUntil([&] {
    const auto t = store->task(torrent.hash);
    return t && t->sourceType == ZQPlayerBTTaskSourceType::magnet;
  }));
  const auto task = store->task(torrent.hash);
  EXPECT_EQ(store->taskList().front(), task);
  EXPECT_EQ(store->taskList().size(), 1u);
  EXPECT_TRUE(task->playImmediately);
  ASSERT_EQ(task->fileList.size(), 2u);
  EXPECT_TRUE(task->fileList[0]->isSelect);
  EXPECT_FALSE(task->fileList[1]->isSelect);
  ASSERT_TRUE(waitComplete(torrent.hash, 30000));
  EXPECT_TRUE(holds(fs::path(save) / "late/late.mkv", late[0].contents));
}

TEST_F(ZQPlayerBTManagerTest, StateAlertsMapToTaskStatesAndAlwaysSaveAndReachTheBus) {
  launch();
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->btHash = "h";
  task->sourceURL = QUrl::fromLocalFile("/tmp/dir/h.torrent");
  for (int i = 0; i < 3; ++i) {
    auto f = std::make_shared<ZQPlayerBTTaskFileInfo>();
    f->fileIndex = i == 2 ? 7 : i;  // an index past the alert's numbers keeps its value
    f->isSelect = i != 1;
    f->downloadSize = 5;
    task->fileList.push_back(f);
  }
  store->addTask(task, false);
  auto recorder = std::make_shared<AlertRecorder>();
  ZQDelegateManager::registerListener<ZQPlayerBTTaskEvent>(recorder);
  int changes = 0;
  store->taskListChangedCallback = [&] { ++changes; };

  struct Case {
    int state;
    bool paused;
    State expected;
  };
  const std::vector<Case> cases{{3, false, State::downloading}, {3, true, State::pause},   {4, true, State::pause},
                                {5, true, State::complete},     {5, false, State::complete}, {-1, true, State::error},
                                {2, true, State::downloading},  {1, false, State::downloading}};
  for (const Case& c : cases) {
    auto alert = std::make_shared<Corvex::BTTorrentStateAlert>();
    alert->btHash = "h";
    alert->state = c.state;
    alert->paused = c.paused;
    alert->totalWantedSize = 300;
    alert->downloadSpeed = 9;
    alert->accDownloadSpeed = 10;
    alert->eachFileDownloaded = {100, 200, 300};
    const size_t before = recorder->types.size();
    manager->onAlert(1001, alert);
    ASSERT_TRUE(btSpinUntil([&] { return recorder->types.size() == before + 1; }));
    EXPECT_EQ(task->downloadState, c.expected) << c.state << "/" << c.paused;
  }
  EXPECT_EQ(task->totalSize, 300);
  EXPECT_EQ(task->downloadSpeed, 9);
  EXPECT_EQ(task->accDownloadSpeed, 10);
  EXPECT_EQ(task->fileList[0]->downloadSize, 100);
  EXPECT_EQ(task->fileList[1]->downloadSize, 5);  // not selected
  EXPECT_EQ(task->fileList[2]->downloadSize, 5);
  EXPECT_EQ(task->downloadSize, 100);
  EXPECT_EQ(changes, static_cast<int>(cases.size()));

  // A state of a hash without a task still saves; other alerts only reach the bus.
  auto stray = std::make_shared<Corvex::BTTorrentStateAlert>();
  stray->btHash = "nobody";
  manager->onAlert(1001, stray);
  manager->onAlert(-7, std::make_shared<Corvex::BTAlertObject>());
  ASSERT_TRUE(btSpinUntil([&] { return recorder->types.size() == cases.size() + 2; }));
  EXPECT_EQ(changes, static_cast<int>(cases.size()) + 1);
  EXPECT_EQ(recorder->types.back(), -7);

  // Records whose name is empty or leaves the save folder delete no file, even a listed one.
  for (const std::string name : {"", "..", "../save", "/abs"}) {
    tmp.write("save/kept/file.mp4", "mine");
    auto record = std::make_shared<ZQPlayerBTTaskItem>();
    record->btHash = "r";
    record->name = name;
    record->sourceURL = QUrl::fromLocalFile("/tmp/r.torrent");
    record->saveURL = QUrl::fromLocalFile(QString::fromStdString(save));
    auto file = std::make_shared<ZQPlayerBTTaskFileInfo>();
    file->name = "kept/file.mp4";
    record->fileList.push_back(file);
    store->addTask(record, false);
    manager->deleteTask(record);
    EXPECT_FALSE(store->task("r"));
    EXPECT_EQ(read(fs::path(save) / "kept/file.mp4"), "mine") << name;
  }
}

// Removal by names that try to leave the save folder, or pass through links, touches nothing.
TEST(ZQPlayerBTFileRemoval, NamesOutsideTheFolderOrThroughLinksAreLeftAlone) {
  zqtest::TempDir tmp;
  tmp.write("outside/x", "x");
  tmp.write("outside/dir/y", "y");
  tmp.write("save/t/real.mp4", "r");
  tmp.write("save/t/deep/er/z.mp4", "z");
  fs::create_symlink(tmp / "outside", tmp / "save/t/link");
  fs::create_symlink(tmp / "outside/x", tmp / "save/t/filelink");
  const std::string save = tmp.str() + "/save";
  const int removed = ZQPlayerBTFileRemoval::removeFiles(
      save, {"../outside/x", tmp.str() + "/outside/x", "t/link/x", "t/link/dir/y", "t/filelink", ".", "..", "", "t/./real.mp4",
             "t//real.mp4", "t/real.mp4", "t/deep/er/z.mp4"});
  EXPECT_EQ(removed, 2);
  EXPECT_TRUE(fs::exists(tmp / "outside/x"));
  EXPECT_TRUE(fs::exists(tmp / "outside/dir/y"));
  EXPECT_TRUE(fs::is_symlink(tmp / "save/t/link"));
  EXPECT_TRUE(fs::is_symlink(tmp / "save/t/filelink"));
  EXPECT_FALSE(fs::exists(tmp / "save/t/real.mp4"));
  EXPECT_FALSE(fs::exists(tmp / "save/t/deep"));  // emptied folders go
  EXPECT_TRUE(fs::exists(tmp / "save/t"));         // a folder with something left stays
  EXPECT_EQ(ZQPlayerBTFileRemoval::removeFiles("relative/save", {"t/link"}), 0);
}

}  // namespace

int main(int argc, char** argv) {
  // The namespace comes first, before any thread exists.
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) fprintf(stderr, "torrent tests skipped: %s\n", why.c_str());
  btTestSetUpProcess(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
