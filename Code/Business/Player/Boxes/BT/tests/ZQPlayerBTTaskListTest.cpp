// Task records, their stored form and the task list store.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <thread>

#include "BTTestSupport.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "zqtest/TempDir.h"

namespace {

using Tasks = std::vector<ZQPlayerBTTaskItemPtr>;

std::optional<Tasks> decode(const std::string& json) {
  return ZQJsonData::decode<Tasks>(zq::platform::DefaultsBytes(json.begin(), json.end()));
}

ZQPlayerBTTaskItemPtr makeTask(const std::string& hash, int selected = 0, int files = 0) {
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->btHash = hash;
  task->name = "name-" + hash;
  task->sourceURL = QUrl::fromLocalFile(QString::fromStdString("/tmp/" + hash + " x.torrent"));
  task->saveURL = QUrl::fromLocalFile("/tmp/save");
  for (int i = 0; i < files; ++i) {
    auto f = std::make_shared<ZQPlayerBTTaskFileInfo>();
    f->fileIndex = i;
    f->name = "file" + std::to_string(i);
    f->isSelect = i < selected;
    task->fileList.push_back(f);
  }
  return task;
}

std::vector<std::string> hashes(const Tasks& tasks) {
  std::vector<std::string> out;
  for (const auto& t : tasks) out.push_back(t->btHash);
  return out;
}

TEST(ZQPlayerBTTaskRecords, DecodeTable) {
  struct Case {
    const char* json;
    bool readable;
  };
  const std::vector<Case> cases{
      {R"([{}])", true},
      {R"([{"downloadState": 9}])", false},
      {R"([{"sourceType": 3}])", false},
      {R"([{"sourceType": -1}])", false},
      {R"([{"btHash": 5}])", false},
      {R"([{"fileList": {}}])", false},
      {R"([{"fileList": [{"fileIndex": "1"}]}])", false},
      {R"([{"fileList": [{"fileIndex": 2147483648}]}])", false},
      {R"([{"downloadSpeed": 2147483648}])", false},
      {R"([{"playImmediately": 1}])", false},
      {R"([{"sourceURL": ""}])", false},
      {R"([{"sourceURL": "http://[bad"}])", false},
      {R"([{"btHash": null, "sourceURL": null, "fileList": null}])", true},
      {R"([{"extra": [1, 2], "BTHASH": 3, "fileList": [{"other": {}}]}])", true},
      {R"([{}, {"downloadState": 9}])", false},  // one bad object fails the whole array
      {R"({})", false},
      {R"([1])", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.json).has_value(), c.readable) << c.json;
  }
  // The empty object takes the defaults, with "downloading" as its state.
  const auto empty = decode("[{}]");
  ASSERT_TRUE(empty && empty->size() == 1);
  const auto& t = *empty->front();
  EXPECT_EQ(t.btHash, "");
  EXPECT_EQ(t.name, "");
  EXPECT_EQ(t.sourceURL, zqEmptyFileURL());
  EXPECT_EQ(t.saveURL, zqEmptyFileURL());
  EXPECT_TRUE(t.sourceURL.isLocalFile() && t.sourceURL.path().isEmpty());
  EXPECT_EQ(t.sourceType, ZQPlayerBTTaskSourceType::torrent);
  EXPECT_EQ(t.downloadState, ZQPlayerBTTaskDownloadState::downloading);
  EXPECT_EQ(t.totalSize + t.downloadSize + t.downloadSpeed + t.accDownloadSpeed, 0);
  EXPECT_TRUE(t.fileList.empty());
  EXPECT_FALSE(t.playImmediately);
  // A new record keeps "pause".
  EXPECT_EQ(ZQPlayerBTTaskItem().downloadState, ZQPlayerBTTaskDownloadState::pause);
  EXPECT_FALSE(makeZQPlayerBTTaskSourceType(3));
  EXPECT_EQ(makeZQPlayerBTTaskDownloadState(3), ZQPlayerBTTaskDownloadState::error);
}

TEST(ZQPlayerBTTaskRecords, RoundTripKeepsEveryFieldAndWritesEveryKey) {
  auto task = makeTask("ABCdef0123", 1, 2);
  task->sourceURL = QUrl(QStringLiteral("magnet:?xt=urn:btih:ABCdef0123"));
  task->saveURL = QUrl::fromLocalFile(QStringLiteral("/tmp/save folder/电影"));
  task->sourceType = ZQPlayerBTTaskSourceType::seeking_magnet;
  task->downloadState = ZQPlayerBTTaskDownloadState::complete;
  task->totalSize = 1LL << 40;
  task->downloadSize = (1LL << 40) - 1;
  task->downloadSpeed = 2147483647;
  task->accDownloadSpeed = -5;
  task->playImmediately = true;
  task->fileList[1]->fileSize = 77;
  task->fileList[1]->downloadSize = 70;
  const auto bytes = ZQJsonData::encode(Tasks{task});
  ASSERT_TRUE(bytes);
  const auto json = ZQJson::parse(std::string(bytes->begin(), bytes->end()));
  EXPECT_EQ(json[0].size(), 12u);
  EXPECT_EQ(json[0]["fileList"][0].size(), 5u);
  EXPECT_EQ(json[0]["sourceURL"], "magnet:?xt=urn:btih:ABCdef0123");
  const auto back = ZQJsonData::decode<Tasks>(*bytes);
  ASSERT_TRUE(back && back->size() == 1);
  const auto& b = *back->front();
  EXPECT_EQ(b.btHash, task->btHash);
  EXPECT_EQ(b.name, task->name);
  EXPECT_EQ(b.sourceURL, task->sourceURL);
  EXPECT_EQ(b.saveURL, task->saveURL);
  EXPECT_EQ(b.saveURL.toLocalFile(), QStringLiteral("/tmp/save folder/电影"));
  EXPECT_EQ(b.sourceType, task->sourceType);
  EXPECT_EQ(b.downloadState, task->downloadState);
  EXPECT_EQ(b.totalSize, task->totalSize);
  EXPECT_EQ(b.downloadSize, task->downloadSize);
  EXPECT_EQ(b.downloadSpeed, task->downloadSpeed);
  EXPECT_EQ(b.accDownloadSpeed, task->accDownloadSpeed);
  EXPECT_EQ(b.playImmediately, true);
  ASSERT_EQ(b.fileList.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(b.fileList[i]->name, task->fileList[i]->name);
    EXPECT_EQ(b.fileList[i]->fileIndex, task->fileList[i]->fileIndex);
    EXPECT_EQ(b.fileList[i]->fileSize, task->fileList[i]->fileSize);
    EXPECT_EQ(b.fileList[i]->downloadSize, task->fileList[i]->downloadSize);
    EXPECT_EQ(b.fileList[i]->isSelect, task->fileList[i]->isSelect);
  }
}

class ZQPlayerBTTaskListStore : public ::testing::Test {
 protected:
  zqtest::TempDir tmp;
  zq::platform::UserDefaults defaults{tmp / "defaults.json"};

  std::optional<Tasks> stored() {
    return ZQUserDefaults::decodable<Tasks>(ZQPlayerBTTaskListManager::kCacheKey, defaults);
  }
  void loadEmpty(ZQPlayerBTTaskListManager& store) {
    bool done = false;
    store.loadAsync([&] { done = true; });
    ASSERT_TRUE(btSpinUntil([&] { return done; }));
  }
};

TEST_F(ZQPlayerBTTaskListStore, AddMovesReplacesAndKeepsOnePlayImmediately) {
  ZQPlayerBTTaskListManager store(defaults);
  loadEmpty(store);
  int changes = 0;
  store.taskListChangedCallback = [&] { ++changes; };
  for (const char* h : {"a", "b", "c", "d", "e"}) store.addTask(makeTask(h), false);
  EXPECT_EQ(hashes(store.taskList()), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  EXPECT_EQ(changes, 5);
  // Position 3 ("b"): replaced in place, or moved to the front; the length stays.
  auto b2 = makeTask("b");
  store.addTask(b2, false);
  EXPECT_EQ(hashes(store.taskList()), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  EXPECT_EQ(store.taskList()[3], b2);
  auto b3 = makeTask("b");
  b3->playImmediately = true;
  store.taskList()[0]->playImmediately = true;
  store.addTask(b3, true);
  EXPECT_EQ(hashes(store.taskList()), (std::vector<std::string>{"b", "e", "d", "c", "a"}));
  int flagged = 0;
  for (const auto& t : store.taskList()) flagged += t->playImmediately ? 1 : 0;
  EXPECT_EQ(flagged, 1);
  EXPECT_TRUE(store.taskList()[0]->playImmediately);

  // Removing an unknown hash neither saves nor calls back.
  const int before = changes;
  store.removeTasks({makeTask("zz")});
  store.removeTasks({});
  EXPECT_EQ(changes, before);
  store.removeTasks({makeTask("d"), makeTask("zz")});
  EXPECT_EQ(hashes(store.taskList()), (std::vector<std::string>{"b", "e", "c", "a"}));
  EXPECT_EQ(changes, before + 1);
  store.flushSaves();
  const auto written = stored();
  ASSERT_TRUE(written);
  EXPECT_EQ(hashes(*written), hashes(store.taskList()));
}

TEST_F(ZQPlayerBTTaskListStore, RowModelsSurviveRebuildsAndSplitSeekingMagnets) {
  ZQPlayerBTTaskListManager store(defaults);
  loadEmpty(store);
  store.addTask(makeTask("t", 3, 5), false);
  auto seeking = makeTask("s");
  seeking->sourceType = ZQPlayerBTTaskSourceType::seeking_magnet;
  store.addTask(seeking, false);
  ASSERT_EQ(store.viewModelList().size(), 2u);
  EXPECT_EQ(store.seekingTaskList(), Tasks{seeking});
  ASSERT_EQ(store.downloadTaskViewModelList().size(), 1u);
  auto model = store.downloadTaskViewModelList()[0];
  EXPECT_EQ(model->cellHeight, 70);
  EXPECT_EQ(model->playIndex, -1);
  model->isExpanded = true;
  model->playIndex = 2;
  store.addTask(makeTask("t", 3, 5), false);  // a new object for the same hash
  EXPECT_EQ(store.downloadTaskViewModelList()[0], model);
  EXPECT_EQ(model->cellHeight, 181);
  EXPECT_EQ(model->playIndex, 2);
  EXPECT_EQ(ZQPlayerBTTaskListCellViewModel::height(nullptr, true), 67);
}

TEST_F(ZQPlayerBTTaskListStore, LoadsOnceClearsPlayImmediatelyAndStartsEmptyOnUnreadableData) {
  {
    auto flagged = makeTask("x");
    flagged->playImmediately = true;
    ZQUserDefaults::setObject<Tasks>(Tasks{flagged, makeTask("y")}, ZQPlayerBTTaskListManager::kCacheKey, defaults);
    ZQPlayerBTTaskListManager store(defaults);
    int completions = 0, changes = 0;
    store.taskListChangedCallback = [&] { ++changes; };
    store.loadAsync([&] { ++completions; });
    store.loadAsync([&] { ++completions; });  // while the first read runs
    ASSERT_TRUE(btSpinUntil([&] { return completions == 2; }));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(hashes(store.taskList()), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(store.taskList()[0]->playImmediately);
    // A later load keeps the shared records instead of reading them again.
    const auto record = store.taskList()[0];
    ZQUserDefaults::setObject<Tasks>(Tasks{}, ZQPlayerBTTaskListManager::kCacheKey, defaults);
    store.loadAsync([&] { ++completions; });
    ASSERT_TRUE(btSpinUntil([&] { return completions == 3; }));
    EXPECT_EQ(store.taskList()[0], record);
    EXPECT_EQ(changes, 3);
  }
  {
    // One object that cannot be read: the list starts empty, the completion and callback run.
    const std::string bad = R"([{"btHash":"ok"},{"downloadState":9}])";
    defaults.set(ZQPlayerBTTaskListManager::kCacheKey, zq::platform::DefaultsBytes(bad.begin(), bad.end()));
    ZQPlayerBTTaskListManager store(defaults);
    bool completed = false, changed = false;
    store.taskListChangedCallback = [&] { changed = true; };
    store.loadAsync([&] { completed = true; });
    ASSERT_TRUE(btSpinUntil([&] { return completed; }));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(store.taskList().empty());
    EXPECT_TRUE(defaults.dataForKey(ZQPlayerBTTaskListManager::kCacheKey));  // nothing saved by the load
  }
}

TEST_F(ZQPlayerBTTaskListStore, TasksAddedBeforeTheLoadFinishesAreKeptWithTheStoredOnes) {
  ZQUserDefaults::setObject<Tasks>(Tasks{makeTask("old")}, ZQPlayerBTTaskListManager::kCacheKey, defaults);
  ZQPlayerBTTaskListManager store(defaults);
  bool done = false;
  store.loadAsync([&] { done = true; });
  store.addTask(makeTask("new"), false);
  ASSERT_TRUE(btSpinUntil([&] { return done; }));
  EXPECT_EQ(hashes(store.taskList()), (std::vector<std::string>{"new", "old"}));
  store.flushSaves();
  ASSERT_TRUE(stored());
  EXPECT_EQ(hashes(*stored()), (std::vector<std::string>{"new", "old"}));
}

// Child: saves ever longer lists as fast as it can until it is killed.
int saverChild(const std::string& file) {
  zq::platform::UserDefaults defaults{file};
  ZQPlayerBTTaskListManager store(defaults);
  bool loaded = false;
  store.loadAsync([&] { loaded = true; });
  btSpinUntil([&] { return loaded; });
  for (int i = 0;; ++i) {
    store.addTask(makeTask("task" + std::to_string(i), 2, 40), false);
    if (i % 20 == 0) QCoreApplication::processEvents();
  }
}

TEST_F(ZQPlayerBTTaskListStore, KillDuringSavesLeavesAWholeList) {
  for (int round = 0; round < 6; ++round) {
    const std::string file = (tmp / ("kill" + std::to_string(round) + ".json")).string();
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl("/proc/self/exe", "saver", "--bt-saver-child", file.c_str(), nullptr);
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Let it write a few times, then kill it at a moment of the system's choosing.
    ASSERT_TRUE(btSpinUntil([&] { return std::filesystem::exists(file); }, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    zq::platform::UserDefaults reread{file};
    const auto list = ZQUserDefaults::decodable<Tasks>(ZQPlayerBTTaskListManager::kCacheKey, reread);
    ASSERT_TRUE(list) << "round " << round;
    EXPECT_FALSE(list->empty());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--bt-saver-child") {
    // The parent's private folders are inherited; the child makes none it could leave behind.
    btTestSetUpChild(argc, argv);
    return saverChild(argv[2]);
  }
  btTestSetUpProcess(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
