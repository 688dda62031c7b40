// The task list controller and the torrent box over the real task list store and torrent manager;
// the torrent engine runs inside the test's own network namespace, the download dialog is a
// recorder in the dialog's place.
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "BTTestSupport.h"
#include "Business/Player/Boxes/BT/Download/ZQPlayerBTDownloadViewController.h"
#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListView.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTBox.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTSaveFolder.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/tests/ZQEngineBoxInterfaceStub.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerBTBoxEvent.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/TempDir.h"
#include "zqtest/TorrentSeeder.h"

namespace {

bool g_inNamespace = false;

class Control : public ZQPlayerControlBoxInterface {
 public:
  void play(const std::string& path, bool add) override { plays.push_back(path + (add ? ":add" : "")); }
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return false; }
  std::vector<std::string> plays;
};

// Compares and clears the marks by the engine box's own rule: the URL text for torrent streams,
// the path for files.
class Engine : public ZQEngineBoxInterfaceStub {
 public:
  QUrl mediaURL() const override { return url; }
  bool stopBeforePlay() const override { return switching; }
  void setQuillet(std::shared_ptr<Corvex::AppleQuillet> q) override { quillets.push_back(q); }
  void stopIfPlaying(BTTaskListMarks& marks) override {
    const auto marked = marks.currentPlayURLString();
    if (!marked || current(*marked) != *marked) return;
    ++stops;
    marks.setCurrentPlayURLString(std::nullopt);
    marks.setCurrentPlayTorrentShortURLString(std::nullopt);
  }
  void resetBTTaskPlayMarksIfNotPlaying(BTTaskListMarks& marks) override {
    const auto marked = marks.currentPlayURLString();
    if (marked && current(*marked) != *marked) marks.clearPlayMarks();
  }
  void resetBTTaskPlayMarksAfterStop(BTTaskListMarks& marks) override {
    if (!switching) marks.clearPlayMarks();
  }
  std::string current(const std::string& marked) const {
    return marked.rfind("torrent", 0) == 0 ? url.toString(QUrl::FullyEncoded).toStdString() : url.path().toStdString();
  }
  QUrl url;
  bool switching = false;
  int stops = 0;
  std::vector<std::shared_ptr<Corvex::AppleQuillet>> quillets;
};

class Events : public ZQPlayerBTBoxEvent {
 public:
  void onDownloadListChangeWithIsEmpty(bool empty) override { changes.push_back(empty); }
  void onMagnetParseStart() override { ++starts; }
  void onMagnetParseEnd() override { ++ends; }
  std::vector<bool> changes;
  int starts = 0, ends = 0;
};

class Window : public ZQPlayerBTDownloadWindowController {
 public:
  void showWindow() override { ++shows; }
  void configure(const std::shared_ptr<Corvex::BTTorrentInfo>& i, const std::optional<std::string>& k,
                 const ZQPlayerBTTaskItemPtr& t) override {
    info = i;
    key = k;
    task = t;
  }
  void showSelectPathStyle(const std::string& magnet) override { pathChoiceFor = magnet; }
  int shows = 0;
  std::shared_ptr<Corvex::BTTorrentInfo> info;
  std::optional<std::string> key;
  ZQPlayerBTTaskItemPtr task;
  std::string pathChoiceFor;
};

std::vector<std::shared_ptr<Window>> g_windows;

struct PlayerWindow {
  explicit PlayerWindow(const std::string& id) : id(id), manager(std::make_shared<ZQPlayerBoxManager>()) {
    manager->init(id);
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(control, id);
    ZQDelegateManager::registerListener<ZQPlayerEngineBoxInterface>(engine, id);
    ZQDelegateManager::registerListener<ZQPlayerBTBoxEvent>(events, id);
    box = std::make_shared<ZQPlayerBTBox>();
    box->init({{"id", id}, {"boxManager", manager}});
    box->boxLoadView();
    box->boxDidLoad();
  }
  ~PlayerWindow() { ZQDelegateManager::sync([&] { ZQDelegateManager::unregisterAll(id); }); }
  std::string id;
  std::shared_ptr<ZQPlayerBoxManager> manager;
  std::shared_ptr<Control> control = std::make_shared<Control>();
  std::shared_ptr<Engine> engine = std::make_shared<Engine>();
  std::shared_ptr<Events> events = std::make_shared<Events>();
  std::shared_ptr<ZQPlayerBTBox> box;
};

ZQPlayerBTTaskFileInfoPtr file(const std::string& name, std::int32_t index, std::int64_t size, std::int64_t done,
                               bool selected = true) {
  auto f = std::make_shared<ZQPlayerBTTaskFileInfo>();
  f->name = name;
  f->fileIndex = index;
  f->fileSize = size;
  f->downloadSize = done;
  f->isSelect = selected;
  return f;
}

ZQPlayerBTTaskItemPtr task(const std::string& hash, const std::string& folder, std::vector<ZQPlayerBTTaskFileInfoPtr> files,
                           ZQPlayerBTTaskSourceType type = ZQPlayerBTTaskSourceType::torrent) {
  auto t = std::make_shared<ZQPlayerBTTaskItem>();
  t->btHash = hash;
  t->name = hash.substr(0, 6);
  t->saveURL = QUrl::fromLocalFile(QString::fromStdString(folder));
  t->sourceType = type;
  t->downloadState = ZQPlayerBTTaskDownloadState::complete;
  t->fileList = std::move(files);
  return t;
}

class BTBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_inNamespace) GTEST_SKIP() << "no private network namespace here";
    auto& store = ZQPlayerBTTaskListManager::shared();
    store.loadAsync([] {});
    ASSERT_TRUE(btSpinUntil([&] { return store.isLoaded(); }));
    store.removeTasks(store.taskList());
    g_windows.clear();
    ZQPlayerBTDownloadWindowController::factory() = [] {
      g_windows.push_back(std::make_shared<Window>());
      return g_windows.back();
    };
    ZQPlayerBTBox::alertPresenter() = [this](const std::string& key) { alerts.push_back(key); };
    ZQPlayerBTBox::dialogPresenter() = [this](const ZQPlayerBTBox::DialogTexts& t, std::function<void()> cancel,
                                              std::function<void()> confirm) {
      dialogs.push_back(t.title);
      onCancel = std::move(cancel);
      onConfirm = std::move(confirm);
    };
    ZQPreference::defaults().removeObject(ZQPlayerBTBox::kSavePathKey);
    // These cases choose their folders themselves: the desktop's download folder is not offered.
    ZQPlayerBTSaveFolder::registerDefault();
    ZQPreference::defaults().registerDefaults({{ZQPlayerBTBox::kSavePathKey, zq::platform::DefaultsValue(std::string())}});
  }
  void TearDown() override {
    ZQPlayerBTDownloadWindowController::factory() = nullptr;
    g_windows.clear();
  }
  zqtest::TempDir tmp;
  std::vector<std::string> alerts, dialogs;
  std::function<void()> onCancel, onConfirm;
};

TEST_F(BTBoxTest, StreamUrlsAndTheirPartsReadBack) {
  using C = ZQPlayerBTTaskListController;
  EXPECT_EQ(C::torrentStreamURL("AbC", 3), "torrent://AbC/3");
  EXPECT_EQ(C::torrentStreamURL("h", 0), "torrent://h/0");
  EXPECT_EQ(C::hashAndIndex("torrent://abc/12"), (std::pair<std::string, std::string>{"abc", "12"}));
  EXPECT_EQ(C::hashAndIndex("torrent://abc/x/7"), (std::pair<std::string, std::string>{"abc", "7"}));
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> numbers{
      {"0", 0}, {"12", 12}, {"-1", -1}, {"x", std::nullopt}, {"", std::nullopt}, {"3a", std::nullopt},
      {"2147483647", 2147483647}, {"2147483648", std::nullopt}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(C::indexNumber(text), value) << text;
}

TEST_F(BTBoxTest, PlaysFromDiskWhenFinishedElseTheStreamAndFollowsTheTasks) {
  const std::string hash(40, 'a');
  const std::string folder = tmp.str();
  tmp.write("movie/done.mp4", "x");
  tmp.write("movie/empty.mkv", "");
  auto t = task(hash, folder,
                {file("movie/done.mp4", 0, 1, 1), file("movie/part.mp4", 3, 100, 50), file("movie/empty.mkv", 4, 0, 0),
                 file("movie/gone.mp4", 5, 9, 9)});
  auto& store = ZQPlayerBTTaskListManager::shared();
  store.addTask(t, true);
  PlayerWindow window("bt-play");
  auto controller = window.box->listController();
  ASSERT_TRUE(controller);
  ASSERT_NE(controller->listView(), nullptr);
  EXPECT_EQ(controller->listView()->viewIdentifier(), "BTTaskList");

  // The first play waits for the engine object made on its behalf; later ones go at once.
  controller->playTask(t, 3);
  ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == 1; }));
  EXPECT_TRUE(ZQPlayerBTManager::isCreated());
  // Each play's folder access runs in the background: one at a time keeps their order.
  for (const std::int32_t index : {0, 4, 5}) {
    const size_t before = window.control->plays.size();
    controller->playTask(t, index);
    ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == before + 1; }));
  }
  EXPECT_EQ(window.control->plays, (std::vector<std::string>{"torrent://" + hash + "/3", folder + "/movie/done.mp4",
                                                             folder + "/movie/empty.mkv", "torrent://" + hash + "/5"}));
  EXPECT_EQ(controller->currentPlayTorrentShortURLString(), "torrent://" + hash + "/5");

  // Names of torrent streams only.
  EXPECT_EQ(controller->fileName(QUrl("torrent://" + QString::fromStdString(hash) + "/3")), "movie/part.mp4");
  EXPECT_EQ(controller->fileName(QUrl("torrent://" + QString::fromStdString(hash) + "/x")), std::nullopt);
  EXPECT_EQ(controller->fileName(QUrl::fromLocalFile(QString::fromStdString(folder + "/movie/done.mp4"))), std::nullopt);

  // Deselecting another file stops nothing; deselecting the played one stops it.
  controller->playTask(t, 3);
  ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == 5; }));
  window.engine->url = QUrl("torrent://" + QString::fromStdString(hash) + "/3");
  t->fileList[0]->isSelect = false;
  store.saveAsync();
  EXPECT_EQ(window.engine->stops, 0);
  t->fileList[1]->isSelect = false;
  store.saveAsync();
  EXPECT_EQ(window.engine->stops, 1);
  EXPECT_EQ(controller->currentPlayURLString(), std::nullopt);

  // Deleting another task stops nothing; deleting the played task stops it.
  t->fileList[1]->isSelect = true;
  auto other = task(std::string(40, 'b'), folder, {file("b.mp4", 0, 5, 1)});
  store.addTask(other, true);
  controller->playTask(t, 3);
  ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == 6; }));
  store.removeTasks({other});
  EXPECT_EQ(window.engine->stops, 1);
  store.removeTasks({t});
  EXPECT_EQ(window.engine->stops, 2);
}

TEST_F(BTBoxTest, TaskListShowsEachTaskWithItsProgressAndPlaysADoubleClickedFile) {
  auto& store = ZQPlayerBTTaskListManager::shared();
  auto t = task(std::string(40, '3'), tmp.str(), {file("show/a.mp4", 0, 200, 50), file("show/skip.txt", 1, 10, 0, false),
                                                  file("show/b.mkv", 2, 100, 100)});
  t->name = "show";
  t->totalSize = 300;
  t->downloadSize = 150;
  store.addTask(t, true);
  PlayerWindow window("bt-view");
  ZQPlayerBTManager::ensureStarted();
  auto* table = window.box->listController()->listView()->tableView();
  table->reloadData();
  ASSERT_EQ(table->rowCount(), 1);  // no magnet row, one task row
  auto* row = table->taskRow(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->titleLabel->text().toStdString(), "show");
  EXPECT_EQ(row->downloadSizeLabel->text().toStdString(), "150B/300B");
  EXPECT_EQ(table->rowHeight(0), 70);
  // Expanding shows the two selected files in file-list order.
  row->toggleExpanded();
  EXPECT_EQ(table->rowHeight(0), 67 + 38 * 2);
  row = table->taskRow(0);
  std::vector<ParentMouseView*> lines;
  for (QWidget* view : row->itemViews)
    if (auto* line = qobject_cast<ParentMouseView*>(view)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->info.lock()->name, "show/a.mp4");
  EXPECT_EQ(lines[1]->info.lock()->name, "show/b.mkv");
  // A double-clicked file line plays that file and carries the playing mark.
  row->onDoubleClick(lines[1]->info.lock());
  ASSERT_TRUE(btSpinUntil([&] { return !window.control->plays.empty(); }));
  // Finished, but not on disk: the stream.
  EXPECT_EQ(window.control->plays, (std::vector<std::string>{"torrent://" + t->btHash + "/2"}));
  EXPECT_EQ(store.downloadTaskViewModelList().front()->playIndex, 2);
  row = table->taskRow(0);
  int playingIcons = 0;
  for (QWidget* view : row->itemViews)
    if (view->objectName() == "playlist_playing" && view->isVisibleTo(row)) ++playingIcons;
  EXPECT_EQ(playingIcons, 1);
}

TEST_F(BTBoxTest, TaskMarkedToPlayAtOncePlaysItsLargestVideoOnce) {
  auto& store = ZQPlayerBTTaskListManager::shared();
  PlayerWindow window("bt-immediate");
  ZQPlayerBTManager::ensureStarted();
  // A seeking magnet waits for its files.
  auto seeking = task(std::string(40, 'c'), tmp.str(), {}, ZQPlayerBTTaskSourceType::seeking_magnet);
  seeking->playImmediately = true;
  store.addTask(seeking, true);
  EXPECT_TRUE(window.control->plays.empty());
  // Largest video (the first of equal ones), never the text file.
  auto t = task(std::string(40, 'd'), tmp.str(),
                {file("a.txt", 0, 900, 0), file("b.mkv", 1, 50, 0), file("c.mp4", 2, 70, 0), file("d.avi", 3, 70, 0)});
  t->playImmediately = true;
  store.addTask(t, false);
  ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == 1; }));
  EXPECT_EQ(window.control->plays[0], "torrent://" + std::string(40, 'd') + "/2");
  EXPECT_FALSE(t->playImmediately);
  for (const auto& model : store.downloadTaskViewModelList())
    EXPECT_EQ(model->playIndex, model->taskInfo == t ? std::optional<std::int32_t>(2) : std::optional<std::int32_t>(-1));
  // A video of size 0 beside a text file: index 0.
  auto empty = task(std::string(40, 'e'), tmp.str(), {file("v.mp4", 0, 0, 0), file("n.txt", 1, 10, 0)});
  empty->playImmediately = true;
  store.addTask(empty, false);
  ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == 2; }));
  EXPECT_EQ(window.control->plays[1], "torrent://" + std::string(40, 'e') + "/0");
  btSpinUntil([] { return false; }, 1);
  EXPECT_EQ(window.control->plays.size(), 2u);
}

TEST_F(BTBoxTest, ListChangesReachOnlyTheLastLoadedWindowAndStartOneTimer) {
  auto& store = ZQPlayerBTTaskListManager::shared();
  PlayerWindow first("bt-first");
  PlayerWindow second("bt-second");
  store.saveAsync();
  EXPECT_TRUE(first.events->changes.empty());
  EXPECT_EQ(second.events->changes, (std::vector<bool>{true}));
  EXPECT_EQ(second.box->listController()->timer(), nullptr);
  store.addTask(task(std::string(40, 'f'), tmp.str(), {file("a.mp4", 0, 1, 1)}), true);
  EXPECT_EQ(second.box->listController()->timer(), nullptr);  // only complete tasks
  auto running = task(std::string(40, '1'), tmp.str(), {file("b.mp4", 0, 10, 1)});
  running->downloadState = ZQPlayerBTTaskDownloadState::downloading;
  store.addTask(running, true);
  QTimer* timer = second.box->listController()->timer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 3000);
  store.saveAsync();
  EXPECT_EQ(second.box->listController()->timer(), timer);
  EXPECT_EQ(second.events->changes.back(), false);
  EXPECT_FALSE(second.box->isDownloadListEmpty());
  EXPECT_EQ(first.box->listController()->timer(), nullptr);
}

TEST_F(BTBoxTest, PlayingMarksClearWhenPlaybackMovesAway) {
  auto& store = ZQPlayerBTTaskListManager::shared();
  auto t = task(std::string(40, '2'), tmp.str(), {file("a.mp4", 0, 10, 1)});
  store.addTask(t, true);
  PlayerWindow window("bt-marks");
  ZQPlayerBTManager::ensureStarted();
  auto controller = window.box->listController();
  controller->playTask(t, 0);
  ASSERT_TRUE(btSpinUntil([&] { return window.control->plays.size() == 1; }));
  auto mark = [&] { store.downloadTaskViewModelList().front()->playIndex = 0; };
  mark();
  window.engine->url = QUrl("torrent://" + QString::fromStdString(t->btHash) + "/0");
  window.box->onPlayerPrepared();
  EXPECT_EQ(store.downloadTaskViewModelList().front()->playIndex, 0);
  window.engine->switching = true;
  window.box->onPlayerDidStopWithFail(false);
  EXPECT_EQ(store.downloadTaskViewModelList().front()->playIndex, 0);
  window.engine->url = QUrl::fromLocalFile("/elsewhere.mp4");
  window.box->onPlayerPrepared();
  EXPECT_EQ(store.downloadTaskViewModelList().front()->playIndex, -1);
  mark();
  window.engine->switching = false;
  window.box->onPlayerDidStopWithFail(false);
  EXPECT_EQ(store.downloadTaskViewModelList().front()->playIndex, -1);
}

TEST_F(BTBoxTest, OpeningTorrentsKeepsOneWindowPerTorrentAndRefusesWhatIsNone) {
  PlayerWindow window("bt-open");
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/a.torrent", "a.mp4", {{{}, "0123456789", {}}});
  window.box->open(torrent.path);
  ASSERT_EQ(g_windows.size(), 1u);
  EXPECT_EQ(g_windows[0]->shows, 1);
  ASSERT_TRUE(g_windows[0]->info);
  EXPECT_EQ(g_windows[0]->info->btHash, torrent.hash);
  EXPECT_EQ(g_windows[0]->key, torrent.path);
  window.box->open(torrent.path);
  EXPECT_EQ(g_windows.size(), 1u);
  EXPECT_EQ(g_windows[0]->shows, 2);
  g_windows[0]->willClose();
  EXPECT_TRUE(window.box->windowControllerMap().empty());
  window.box->open(torrent.path);
  EXPECT_EQ(g_windows.size(), 2u);
  window.box->windowDidReopen();
  EXPECT_EQ(g_windows[1]->shows, 2);

  // A capitalised magnet is taken for a path.
  window.box->open("MAGNET:?xt=urn:btih:" + torrent.hash);
  window.box->open(tmp.write("plain.torrent", "not bencoded"));
  EXPECT_EQ(alerts, (std::vector<std::string>{"boxes.bt.download.list.parse.failed", "boxes.bt.download.list.parse.failed"}));
  EXPECT_EQ(g_windows.size(), 2u);

  // The task's own file choice.
  auto t = task(torrent.hash, tmp.str(), {file("a.mp4", 0, 10, 0)});
  window.box->showDownloadWindow(t);
  ASSERT_EQ(g_windows.size(), 3u);
  EXPECT_EQ(g_windows[2]->task, t);
  window.box->showDownloadWindow(t);
  EXPECT_EQ(g_windows.size(), 3u);

  // Without a dialog no window opens and nothing is kept.
  ZQPlayerBTDownloadWindowController::factory() = nullptr;
  const auto second = zqtest::writeTorrentFile(tmp.str() + "/b.torrent", "b.mp4", {{{}, "abcdef", {}}});
  window.box->open(second.path);
  EXPECT_EQ(window.box->windowControllerMap().count(second.path), 0u);
}

TEST_F(BTBoxTest, SavingATasksFileChoiceNeedsNoTorrentFileAndAnUnknownTaskKeepsItsDialog) {
  const std::string folder = tmp.str() + "/save";
  ZQPreference::defaults().set(ZQPlayerBTBox::kSavePathKey, folder);
  auto manager = ZQPlayerBTManager::shared();
  std::vector<std::string> managerAlerts;
  const auto previousPresenter = manager->alertPresenter;
  manager->alertPresenter = [&](const std::string& key, ZQAlertStyle) { managerAlerts.push_back(key); };
  auto& store = ZQPlayerBTTaskListManager::shared();
  const auto torrent =
      zqtest::writeTorrentFile(tmp.str() + "/e.torrent", "e", {{{"a.mp4"}, "0123456789", {}}, {{"b.txt"}, "abc", {}}});
  manager->downloadTorrent(torrent.path, folder, {0}, false);
  ASSERT_TRUE(store.task(torrent.hash));
  std::filesystem::remove(torrent.path);

  struct Dialog {
    explicit Dialog(const ZQPlayerBTTaskItemPtr& task) {
      view.willClose = [this] { closed = true; };
      view.configure(nullptr, std::nullopt, task);
    }
    ZQPlayerBTDownloadViewController view;
    bool closed = false;
  };
  Dialog known(store.task(torrent.hash));
  ASSERT_EQ(known.view.btTable->items.size(), 2u);
  known.view.btTable->onCellClick(1);
  known.view.onDownload();
  EXPECT_TRUE(known.closed);
  EXPECT_TRUE(managerAlerts.empty());
  ASSERT_TRUE(store.task(torrent.hash));
  EXPECT_TRUE(store.task(torrent.hash)->fileList[1]->isSelect);

  auto stranger = task(std::string(40, 'b'), folder, {file("a.mp4", 0, 10, 0)});
  stranger->sourceURL = QUrl::fromLocalFile(QString::fromStdString(tmp.str() + "/gone.torrent"));
  Dialog unknown(stranger);
  unknown.view.onDownload();
  EXPECT_FALSE(unknown.closed);
  EXPECT_EQ(managerAlerts, std::vector<std::string>{"boxes.bt.download.list.parse.failed"});
  EXPECT_FALSE(store.task(stranger->btHash));
  unknown.view.onCancel();
  EXPECT_TRUE(unknown.closed);

  manager->deleteTask(store.task(torrent.hash));
  manager->alertPresenter = previousPresenter;
}

TEST_F(BTBoxTest, MagnetWaitsWithOrWithoutAStoredFolderAndTimesOutIntoTheQueue) {
  PlayerWindow window("bt-magnet");
  const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/m.torrent", "m.mp4", {{{}, "nobody seeds this", {}}});
  const std::string magnet = torrent.magnet();

  // No folder stored: the folder choice first, not kept; the wait starts after its answer.
  window.box->open(magnet);
  ASSERT_EQ(g_windows.size(), 1u);
  EXPECT_EQ(g_windows[0]->pathChoiceFor, magnet);
  EXPECT_TRUE(window.box->windowControllerMap().empty());
  EXPECT_EQ(window.events->starts, 0);
  ZQPreference::defaults().set(ZQPlayerBTBox::kSavePathKey, std::string(tmp.str() + "/chosen"));
  g_windows[0]->onDownloadMagnetCallback({}, true, tmp.str() + "/chosen");
  EXPECT_EQ(window.events->starts, 1);

  // Nobody has the metadata: the time-out question; confirming queues the link.
  ASSERT_TRUE(btSpinUntil([&] { return !dialogs.empty(); }, 30));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"boxes.bt.download.list.parse.timeout"}));
  EXPECT_EQ(window.events->ends, 1);
  onConfirm();
  auto queued = ZQPlayerBTTaskListManager::shared().task(torrent.hash);
  ASSERT_TRUE(btSpinUntil([&] { return (queued = ZQPlayerBTTaskListManager::shared().task(torrent.hash)) != nullptr; }));
  EXPECT_EQ(queued->sourceType, ZQPlayerBTTaskSourceType::seeking_magnet);
  EXPECT_EQ(queued->saveURL.path().toStdString(), tmp.str() + "/chosen");

  // With a stored folder the wait starts at once.
  window.box->open("magnet:?xt=urn:btih:" + std::string(40, '7'));
  EXPECT_EQ(window.events->starts, 2);
  EXPECT_EQ(g_windows.size(), 1u);
}

}  // namespace

int main(int argc, char** argv) {
  // The namespace comes first, before any thread exists: the shared torrent engine runs in it.
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) fprintf(stderr, "torrent box tests skipped: %s\n", why.c_str());
  btTestSetUpProcess(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
