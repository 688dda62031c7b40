// The download dialog and its file table, offscreen, without the torrent engine: ticks, footer,
// select-all, the button pairs by folder and selection, the folder choice and the magnet paths.
#include <gtest/gtest.h>

#include "BTTestSupport.h"
#include "Business/Player/Boxes/BT/Download/ZQPlayerBTDownloadViewController.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "zqtest/TempDir.h"

namespace {

constexpr const char* kKey = "btDownloadSavePathKey";

std::shared_ptr<Corvex::BTTorrentFileInfo> file(const std::string& name, std::int32_t index, std::int64_t size) {
  auto info = std::make_shared<Corvex::BTTorrentFileInfo>();
  info->fileName = name;
  info->fileIndex = index;
  info->fileSize = size;
  return info;
}

std::shared_ptr<Corvex::BTTorrentInfo> torrent(std::vector<std::shared_ptr<Corvex::BTTorrentFileInfo>> files) {
  auto info = std::make_shared<Corvex::BTTorrentInfo>();
  info->btHash = "abcdef";
  info->name = "Holiday";
  for (const auto& f : files) info->size += f->fileSize;
  info->files = std::move(files);
  return info;
}

struct Listener : ZQPlayerBTDownloadViewControllerDelegate {
  int started = 0;
  void onDownloadStart() override { ++started; }
};

class BTDownloadDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ZQPreference::defaults().removeObject(kKey); }
  void TearDown() override { ZQPreference::defaults().removeObject(kKey); }
  static bool enabledShown(const ZQPlayerBTDownloadViewController& d) {
    EXPECT_NE(d.download_->isVisibleTo(&d), d.downloadEnableNo->isVisibleTo(&d));
    return d.download_->isVisibleTo(&d);
  }
};

TEST_F(BTDownloadDialogTest, TableTicksVideoFilesAndCountsThemInTheFooter) {
  ZQPlayerBTDownloadTableView table;
  int changes = 0;
  table.event = [&] { ++changes; };
  table.setFiles({file("Movie.MKV", 0, 2048), file("notes.txt", 1, 10), file("README", 2, 5)});
  ASSERT_EQ(table.items.size(), 3u);
  EXPECT_TRUE(table.items[0]->isSelected);
  EXPECT_FALSE(table.items[1]->isSelected);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(table.bottomText().contains("1")) << table.bottomText().toStdString();
  EXPECT_TRUE(table.bottomText().contains("2.0KB")) << table.bottomText().toStdString();

  table.onCellClick(1);
  EXPECT_TRUE(table.items[1]->isSelected);
  EXPECT_TRUE(table.bottomText().contains("2")) << table.bottomText().toStdString();
  table.onCellClick(3);  // no such row
  table.onCellClick(-1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(table.tableView()->rowCount(), 3);
  EXPECT_EQ(table.tableView()->item(0, 1)->text(), "Movie");
  EXPECT_EQ(table.tableView()->item(0, 2)->text(), "mkv");
  EXPECT_EQ(table.tableView()->item(2, 1)->text(), "README");
  EXPECT_EQ(table.tableView()->item(2, 2)->text(), "");

  struct Case {
    const char* name;
    const char* image;
  } cases[] = {{"a.MP4", "bt_type_video"}, {"a.flac", "bt_type_audio"}, {"a.jpg", "bt_type_image"},
               {"a.nfo", "bt_type_other"}, {"a", "bt_type_other"}};
  for (const auto& c : cases) EXPECT_EQ(ZQPlayerBTDownloadTableView::typeImage(c.name), c.image) << c.name;
}

TEST_F(BTDownloadDialogTest, ButtonsFollowFolderAndSelectionAndSelectAllToggles) {
  zqtest::TempDir dir;
  ZQPlayerBTDownloadViewController dialog;
  dialog.configure(torrent({file("a.txt", 0, 1), file("b.nfo", 1, 1)}), std::string("/tmp/x.torrent"), nullptr);
  EXPECT_FALSE(enabledShown(dialog));  // no video, no folder
  EXPECT_FALSE(dialog.allSelect->isChecked());

  // Choosing a folder stores it; still nothing ticked.
  std::string offered = "unset";
  ZQPlayerBTDownloadViewController::folderChooser() = [&](const std::string& current) {
    offered = current;
    return dir.path().string();
  };
  dialog.onSelectSavePath();
  EXPECT_EQ(offered, "");
  EXPECT_EQ(ZQPreference::defaults().stringForKey(kKey).value_or(""), dir.path().string());
  EXPECT_EQ(dialog.savePath->text().toStdString(), dir.path().string());
  EXPECT_FALSE(enabledShown(dialog));

  dialog.btTable->onCellClick(0);
  EXPECT_TRUE(enabledShown(dialog));
  dialog.onAllSelect();  // not all ticked: tick all
  EXPECT_TRUE(dialog.allSelect->isChecked());
  EXPECT_TRUE(dialog.btTable->items[1]->isSelected);
  dialog.onAllSelect();  // all ticked: clear all
  EXPECT_FALSE(dialog.btTable->items[0]->isSelected);
  EXPECT_FALSE(enabledShown(dialog));

  // A cancelled chooser changes nothing.
  ZQPlayerBTDownloadViewController::folderChooser() = [](const std::string&) { return std::string(); };
  dialog.onSelectSavePath();
  EXPECT_EQ(ZQPreference::defaults().stringForKey(kKey).value_or(""), dir.path().string());
  ZQPlayerBTDownloadViewController::folderChooser() = nullptr;
}

TEST_F(BTDownloadDialogTest, ExistingTaskShowsSaveWithoutDownloadLater) {
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->name = "Series";
  for (int i = 0; i < 3; ++i) {
    auto f = std::make_shared<ZQPlayerBTTaskFileInfo>();
    f->name = "e" + std::to_string(i) + ".mkv";
    f->fileIndex = i;
    f->fileSize = 1024;
    f->isSelect = i == 1;
    task->fileList.push_back(f);
  }
  ZQPreference::setValue(std::string("/tmp"), kKey);
  ZQPlayerBTDownloadViewController dialog;
  dialog.configure(nullptr, std::nullopt, task);
  EXPECT_TRUE(dialog.isExitsSelectMode);
  EXPECT_EQ(dialog.infoName->text(), "Series");
  EXPECT_EQ(dialog.infoSize->text(), "3.0KB");
  ASSERT_EQ(dialog.btTable->items.size(), 3u);
  EXPECT_TRUE(dialog.btTable->items[1]->isSelected);
  EXPECT_FALSE(dialog.btTable->items[0]->isSelected);
  EXPECT_TRUE(enabledShown(dialog));
  EXPECT_FALSE(dialog.downloadLater->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.downloadLaterEnableNo->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.saveImage->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.download_->text(), dialog.downloadEnableNo->text());
  EXPECT_NE(dialog.download_->text(), dialog.downloadLater->text());
}

TEST_F(BTDownloadDialogTest, MagnetFormsHandTheChoiceToTheBoxAndClose) {
  auto listener = std::make_shared<Listener>();
  struct Call {
    std::vector<std::int32_t> indexes;
    bool now;
    std::string folder;
  };
  const std::string magnet = "magnet:?xt=urn:btih:abcdef";

  // Folder-choice form: with no folder nothing happens; with one, an empty list goes to the box
  // and the task list is not shown yet.
  {
    ZQPlayerBTDownloadViewController dialog;
    std::vector<Call> calls;
    int closed = 0;
    dialog.delegate = listener;
    dialog.onDownloadMagnetCallback = [&](const std::vector<std::int32_t>& i, bool now, const std::string& f) {
      calls.push_back({i, now, f});
    };
    dialog.willClose = [&] { ++closed; };
    dialog.showSelectPathStyle(magnet);
    EXPECT_EQ(dialog.height(), 170);
    EXPECT_FALSE(dialog.btTable->isVisibleTo(&dialog));
    EXPECT_FALSE(enabledShown(dialog));
    dialog.onDownload();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(closed, 0);
    ZQPreference::setValue(std::string("/tmp/dl"), kKey);
    ZQPlayerBTDownloadViewController::folderChooser() = [](const std::string&) { return std::string("/tmp/dl"); };
    dialog.onSelectSavePath();
    ZQPlayerBTDownloadViewController::folderChooser() = nullptr;
    EXPECT_TRUE(enabledShown(dialog));
    dialog.onDownloadLater();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].indexes.empty());
    EXPECT_FALSE(calls[0].now);
    EXPECT_EQ(calls[0].folder, "/tmp/dl");
    EXPECT_EQ(listener->started, 0);
    EXPECT_EQ(closed, 1);
    dialog.closeButtonDidClicked();  // already closed: once only
    EXPECT_EQ(closed, 1);
  }
  // Full form after the metadata arrived: the ticked indexes in table order, and the list shows.
  {
    ZQPlayerBTDownloadViewController dialog;
    std::vector<Call> calls;
    dialog.delegate = listener;
    dialog.onDownloadMagnetCallback = [&](const std::vector<std::int32_t>& i, bool now, const std::string& f) {
      calls.push_back({i, now, f});
    };
    dialog.configure(torrent({file("b.mkv", 4, 1), file("a.txt", 2, 1), file("c.avi", 7, 1)}), magnet, nullptr);
    dialog.onDownload();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].indexes, (std::vector<std::int32_t>{4, 7}));
    EXPECT_TRUE(calls[0].now);
    EXPECT_EQ(listener->started, 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  btTestSetUpProcess(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
