// What task rows and the download dialog show and decide, from task records alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Business/Player/Boxes/BT/DownLoadList/Model/ZQPlayerBTRowText.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTSaveFolder.h"
#include "zqtest/TempDir.h"

namespace {

using namespace ZQPlayerBTRowText;
using State = ZQPlayerBTTaskDownloadState;

struct FileSpec {
  std::string name;
  std::int64_t size;
  std::int64_t done;
  bool selected;
};

ZQPlayerBTTaskItemPtr makeTask(State state, const std::vector<FileSpec>& files, std::int64_t downloaded = 0,
                               std::int32_t speed = 0, std::int64_t acc = 0) {
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->name = "Movie";
  task->downloadState = state;
  task->downloadSize = downloaded;
  task->downloadSpeed = speed;
  task->accDownloadSpeed = acc;
  std::int32_t index = 0;
  for (const auto& entry : files) {
    auto file = std::make_shared<ZQPlayerBTTaskFileInfo>();
    file->name = entry.name;
    file->fileIndex = index++;
    file->fileSize = entry.size;
    file->downloadSize = entry.done;
    file->isSelect = entry.selected;
    task->fileList.push_back(file);
  }
  return task;
}

// The folder downloads go to before the user chose one, by what xdg-user-dir answered.
TEST(BTSaveFolder, TheDesktopsDownloadFolderElseDownloadsInTheHome) {
  const struct {
    std::string home, answer, folder;
  } cases[] = {
      {"/home/ann", "/home/ann/Téléchargements\n", "/home/ann/Téléchargements"},
      {"/home/ann", "/data/incoming/", "/data/incoming"},
      {"/home/ann", "/home/ann", "/home/ann/Downloads"},   // nothing configured: the home itself
      {"/home/ann/", "/home/ann", "/home/ann/Downloads"},
      {"/home/ann", "", "/home/ann/Downloads"},            // no xdg-user-dir
      {"/home/ann", "Downloads", "/home/ann/Downloads"},   // not a path
      {"/home/ann", "/", "/home/ann/Downloads"},
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZQPlayerBTSaveFolder::defaultFolder(c.home, c.answer), c.folder) << c.home << " '" << c.answer << "'";
}

TEST(BTSaveFolder, TheFolderIsMadeWhenFirstNeeded) {
  zqtest::TempDir tmp;
  const auto folder = std::filesystem::path(tmp.str()) / "home" / "Downloads";
  EXPECT_TRUE(ZQPlayerBTSaveFolder::ensureExists(folder.string()));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(ZQPlayerBTSaveFolder::ensureExists(folder.string()));  // already there
  std::ofstream(std::filesystem::path(tmp.str()) / "file") << "x";
  EXPECT_FALSE(ZQPlayerBTSaveFolder::ensureExists((std::filesystem::path(tmp.str()) / "file" / "below").string()));
  EXPECT_FALSE(ZQPlayerBTSaveFolder::ensureExists(""));
}

TEST(BTRowText, StateButtonImageAndAction) {
  const std::vector<FileSpec> partial = {{"a.mkv", 100, 40, true}, {"b.txt", 10, 0, false}};
  const std::vector<FileSpec> done = {{"a.mkv", 100, 100, true}, {"b.txt", 10, 0, false}};
  struct Case {
    ZQPlayerBTTaskItemPtr task;
    std::string image;
    StateAction action;
  } cases[] = {
      {nullptr, "", StateAction::none},
      {makeTask(State::pause, partial), "play", StateAction::resume},
      {makeTask(State::downloading, partial), "pause", StateAction::pause},
      {makeTask(State::downloading, done), "folder", StateAction::reveal},
      {makeTask(State::downloading, {}), "pause", StateAction::pause},
      {makeTask(State::downloading, {{"empty", 0, 0, true}}), "pause", StateAction::pause},
      {makeTask(State::complete, partial), "folder", StateAction::reveal},
      {makeTask(State::error, partial), "reload", StateAction::restart},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stateImage(c.task), c.image);
    EXPECT_EQ(stateAction(c.task), c.action) << c.image;
  }
}

TEST(BTRowText, RemainingTimeText) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "--:--"},       {-5, "--:--"},         {59, "00:59"},        {3599, "59:59"},
               {3600, "1:00:00"}, {172799, "47:59:59"}, {172800, ">24h"}, {900000, ">24h"}};
  for (const auto& c : cases) EXPECT_EQ(remainingText(c.seconds), c.text) << c.seconds;
}

TEST(BTRowText, SizesSpeedsAndRemaining) {
  // Only selected files count toward the total; the downloaded figure is the task's own.
  auto task = makeTask(State::downloading, {{"a.mkv", 3 * 1048576, 0, true}, {"b.mkv", 1048576, 0, false}},
                       1048576, 1000, 512 * 1024);
  EXPECT_EQ(sizeText(task), "1.0MB/3.0MB");
  EXPECT_EQ(remainingSeconds(task), 2 * 1048576 / 1000);
  EXPECT_EQ(speedText(task), "1000B/s");
  EXPECT_EQ(accelerateText(task), "(+512.0KB/s)");
  task->downloadSpeed = 0;
  EXPECT_EQ(remainingSeconds(task), 0);
  EXPECT_EQ(remainingText(remainingSeconds(task)), "--:--");

  // A paused or finished task shows no speed even when the engine reported one.
  for (State state : {State::pause, State::complete}) {
    auto stopped = makeTask(state, {{"a.mkv", 100, 0, true}}, 0, 5000, 7000);
    EXPECT_EQ(speedText(stopped), "0B/s");
    EXPECT_EQ(accelerateText(stopped), "");
  }
  EXPECT_EQ(speedText(makeTask(State::error, {}, 0, 2048, 0)), "2.0KB/s");
  EXPECT_EQ(sizeText(nullptr), "0B/0B");
  EXPECT_EQ(speedText(nullptr), "0B/s");
  EXPECT_EQ(remainingSeconds(nullptr), 0);
}

TEST(BTRowText, ProgressRatio) {
  struct Case {
    std::int64_t total;
    std::int64_t downloaded;
    double ratio;
  } cases[] = {{0, 0, 0.0}, {0, 10, 1.0}, {100, 25, 0.25}, {100, 300, 1.0}};
  for (const auto& c : cases) {
    auto task = makeTask(State::downloading, {{"a.mkv", c.total, 0, true}}, c.downloaded);
    EXPECT_DOUBLE_EQ(progressRatio(task), c.ratio) << c.total << "/" << c.downloaded;
  }
  EXPECT_DOUBLE_EQ(progressRatio(nullptr), 0.0);
}

TEST(BTRowText, FilePercent) {
  struct Case {
    std::int64_t size;
    std::int64_t done;
    const char* text;
  } cases[] = {{1000, 999, "99%"}, {1000, 1000, "100%"}, {1000, 0, "0%"}, {3, 1, "33%"}, {0, 0, "100%"}, {0, 5, "0%"}};
  for (const auto& c : cases) {
    ZQPlayerBTTaskFileInfo file;
    file.fileSize = c.size;
    file.downloadSize = c.done;
    EXPECT_EQ(filePercentText(file), c.text) << c.size << "/" << c.done;
  }
}

TEST(BTRowText, SelectedFilesAndPlayability) {
  auto task = makeTask(State::downloading, {{"a.mkv", 1, 0, true},
                                            {"b.srt", 1, 0, false},
                                            {"c.mp4", 1, 0, true},
                                            {"d.nfo", 1, 0, false},
                                            {"e.avi", 1, 0, true}});
  auto files = selectedFiles(task);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0]->name, "a.mkv");
  EXPECT_EQ(files[2]->name, "e.avi");

  for (const char* name : {"x.SRT", "x.ass", "x.torrent", "x.JPG", "x.png"}) EXPECT_FALSE(playableFromList(name)) << name;
  for (const char* name : {"x.mkv", "x.MP3", "noext"}) EXPECT_TRUE(playableFromList(name)) << name;
}

TEST(BTRowText, RestartCheckLooksForDownloadedFiles) {
  zqtest::TempDir dir;
  const std::int64_t mib = 1048576;
  auto task = makeTask(State::pause, {{"sub/a.mkv", 10 * mib, 2 * mib, true}, {"b.mkv", 10 * mib, 0, false}});
  task->saveURL = QUrl::fromLocalFile(QString::fromStdString(dir.path().string()));
  EXPECT_TRUE(downloadedFilesMissing(task));
  EXPECT_EQ(revealPath(task), dir.path().string() + "/Movie");

  // Any named file of the task on disk, selected or not, means the data is there.
  std::ofstream(dir.path() / "b.mkv") << "x";
  EXPECT_FALSE(downloadedFilesMissing(task));
  std::filesystem::remove(dir.path() / "b.mkv");

  // Too little downloaded (below 1 MiB, or below 1 %) never restarts.
  task->fileList[0]->downloadSize = mib - 1;
  EXPECT_FALSE(downloadedFilesMissing(task));
  task->fileList[0]->fileSize = 200 * mib;
  task->fileList[0]->downloadSize = mib + 1;
  EXPECT_FALSE(downloadedFilesMissing(task));
  EXPECT_FALSE(downloadedFilesMissing(nullptr));
}

TEST(BTRowText, DialogDownloadButtons) {
  const std::optional<std::string> magnet = std::string("magnet:?xt=urn:btih:abc");
  const std::optional<std::string> torrent = std::string("/tmp/a.torrent");
  const std::optional<std::string> none;
  struct Case {
    std::optional<std::string> key;
    bool selectPath;
    std::string folder;
    bool any;
    bool enabled;
  } cases[] = {
      {magnet, true, "/dl", false, true},   {magnet, true, "", false, false},  {magnet, false, "/dl", false, false},
      {magnet, false, "/dl", true, true},   {torrent, false, "/dl", true, true}, {torrent, false, "/dl", false, false},
      {torrent, false, "", true, false},    {none, false, "/dl", true, true},  {none, false, "/dl", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(downloadEnabled(c.key, c.selectPath, c.folder, c.any), c.enabled)
        << c.key.value_or("<task>") << " " << c.selectPath << " '" << c.folder << "' " << c.any;
}

TEST(BTRowText, DialogSelectAll) {
  EXPECT_TRUE(allSelected({}));
  EXPECT_TRUE(allSelected({true, true}));
  EXPECT_FALSE(allSelected({true, false}));
  EXPECT_EQ(toggleAll({true, true}), (std::vector<bool>{false, false}));
  EXPECT_EQ(toggleAll({true, false, false}), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(toggleAll({false}), (std::vector<bool>{true}));
  EXPECT_TRUE(toggleAll({}).empty());
}

}  // namespace
