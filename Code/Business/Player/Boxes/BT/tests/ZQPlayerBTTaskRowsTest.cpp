// The task list panel's rows, offscreen, straight from the task list store: the magnet row over
// the task rows, row heights, what a task row shows and its expand and delete-question paths.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include "BTTestSupport.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListView.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"

namespace {

ZQPlayerBTTaskItemPtr task(const std::string& hash, ZQPlayerBTTaskSourceType type, int files = 0) {
  auto t = std::make_shared<ZQPlayerBTTaskItem>();
  t->btHash = hash;
  t->name = "name-" + hash;
  t->sourceType = type;
  t->saveURL = QUrl::fromLocalFile("/tmp");
  for (int i = 0; i < files; ++i) {
    auto f = std::make_shared<ZQPlayerBTTaskFileInfo>();
    f->fileIndex = i;
    f->name = "f" + std::to_string(i) + ".mkv";
    f->fileSize = 1000;
    f->downloadSize = i == 0 ? 999 : 0;
    f->isSelect = i < 3;
    t->fileList.push_back(f);
  }
  return t;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Runs the event loop for a while without waiting for anything.
void runEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class BTTaskRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& store = ZQPlayerBTTaskListManager::shared();
    store.loadAsync([] {});
    ASSERT_TRUE(btSpinUntil([&] { return store.isLoaded(); }));
    store.removeTasks(store.taskList());
  }
  void TearDown() override {
    auto& store = ZQPlayerBTTaskListManager::shared();
    store.removeTasks(store.taskList());
    store.flushSaves();  // no save may land after the private folders are gone
  }
};

TEST_F(BTTaskRowsTest, MagnetRowStandsOverTheTaskRows) {
  auto& store = ZQPlayerBTTaskListManager::shared();
  ZQPlayerBTTaskListView panel;
  panel.resize(450, 600);
  panel.tableView()->reloadData();
  EXPECT_EQ(panel.tableView()->rowCount(), 0);

  for (const char* hash : {"m1", "m2", "m3"}) store.addTask(task(hash, ZQPlayerBTTaskSourceType::seeking_magnet), false);
  store.addTask(task("t1", ZQPlayerBTTaskSourceType::torrent, 5), false);
  store.addTask(task("t2", ZQPlayerBTTaskSourceType::torrent, 1), false);
  ASSERT_EQ(store.seekingTaskList().size(), 3u);
  ASSERT_EQ(store.downloadTaskViewModelList().size(), 2u);
  auto* table = panel.tableView();
  table->reloadData();
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->rowHeight(0), 130);
  ASSERT_NE(table->magnetRow(), nullptr);
  EXPECT_EQ(table->magnetRow()->deleteButtons.size(), 3u);
  for (int row = 1; row < 3; ++row) {
    ASSERT_NE(table->taskRow(row), nullptr);
    EXPECT_EQ(table->taskRow(row)->viewModel, store.downloadTaskViewModelList()[static_cast<size_t>(row - 1)]);
    EXPECT_EQ(table->rowHeight(row), 70);
  }

  // Three selected files of five: 67 + 3 x 38, numbered lines, no progress bar; collapsing again.
  const int r = table->taskRow(1)->viewModel->taskInfo->btHash == "t1" ? 1 : 2;
  auto* row = table->taskRow(r);
  const auto model = row->viewModel;
  const auto t = model->taskInfo;
  EXPECT_EQ(row->downloadStateIcon->objectName(), "play");
  EXPECT_EQ(row->downloadSpeedLabel->text(), "0B/s");
  EXPECT_EQ(row->durationLabel->text(), "--:--");
  row->toggleExpanded();
  EXPECT_EQ(table->rowHeight(r), 181);
  row = table->taskRow(r);
  std::vector<QString> texts;
  for (QWidget* view : row->itemViews)
    if (auto* label = qobject_cast<QLabel*>(view); label && label->isVisibleTo(row)) texts.push_back(label->text());
  EXPECT_EQ(texts, (std::vector<QString>{"1", "f0.mkv", "99%", "2", "f1.mkv", "0%", "3", "f2.mkv", "0%"}));
  EXPECT_FALSE(row->progressBg->isVisibleTo(row));
  row->toggleExpanded();
  EXPECT_EQ(table->rowHeight(r), 70);

  // Declining the delete question keeps the task.
  bool asked = false;
  ZQPlayerBTTaskListViewCell::confirmPresenter() = [&](const QString&, std::function<void(bool)> done) {
    asked = true;
    done(false);
  };
  table->taskRow(r)->confirmDelete();
  EXPECT_TRUE(asked);
  EXPECT_EQ(store.downloadTaskViewModelList().size(), 2u);
  ZQPlayerBTTaskListViewCell::confirmPresenter() = nullptr;

  // The last magnet gone: the task rows move up.
  store.removeTasks(store.seekingTaskList());
  table->reloadData();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->magnetRow(), nullptr);
  EXPECT_EQ(table->taskRow(r - 1)->viewModel->taskInfo, t);
}

TEST_F(BTTaskRowsTest, MagnetSpinnersTurnOnlyWhileTheirRowIsOnScreen) {
  auto& store = ZQPlayerBTTaskListManager::shared();
  for (const char* hash : {"m1", "m2"}) store.addTask(task(hash, ZQPlayerBTTaskSourceType::seeking_magnet), false);
  store.addTask(task("t1", ZQPlayerBTTaskSourceType::torrent, 1), false);
  ZQPlayerBTTaskListView panel;
  panel.resize(450, 600);
  panel.reloadList();
  auto* row = panel.tableView()->magnetRow();
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->spinners.size(), 2u);
  auto turning = [&] {
    int n = 0;
    for (auto* spinner : panel.findChildren<ProgressView*>()) n += spinner->isTurning() ? 1 : 0;
    return n;
  };
  // Started but not on screen: no timer yet.
  for (auto* spinner : row->spinners) EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(turning(), 0);

  panel.show();
  ASSERT_TRUE(btSpinUntil([&] { return turning() == 2; }));
  PaintCounter counter(row->spinners[0]);
  EXPECT_TRUE(btSpinUntil([&] { return counter.paints >= 3; })) << "the spinner does not turn";

  // Hidden: the timers stop and nothing repaints the spinners.
  panel.hide();
  EXPECT_EQ(turning(), 0);
  counter.paints = 0;
  runEventsFor(400);
  EXPECT_EQ(counter.paints, 0);
  panel.show();
  EXPECT_TRUE(btSpinUntil([&] { return turning() == 2; }));

  // A rebuild stops the old lines' spinners at once and leaves one set turning.
  std::vector<QPointer<ProgressView>> old(row->spinners.begin(), row->spinners.end());
  row->update(store.seekingTaskList());
  for (const auto& spinner : old) EXPECT_TRUE(!spinner || !spinner->isTurning());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(btSpinUntil([&] { return turning() == 2; }));
  EXPECT_EQ(panel.findChildren<ProgressView*>().size(), 2u);

  // The last magnet gone: the row goes with its spinners.
  store.removeTasks(store.seekingTaskList());
  panel.reloadList();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(panel.tableView()->magnetRow(), nullptr);
  EXPECT_EQ(turning(), 0);
}

TEST_F(BTTaskRowsTest, RowWithoutTaskShowsEmptyFigures) {
  ZQPlayerBTTaskListViewCell cell{std::weak_ptr<ZQPlayerBoxManager>()};
  cell.update(std::make_shared<ZQPlayerBTTaskListCellViewModel>());
  EXPECT_EQ(cell.titleLabel->text(), "");
  EXPECT_EQ(cell.downloadSizeLabel->text(), "0B/0B");
  EXPECT_EQ(cell.durationLabel->text(), "--:--");
  EXPECT_EQ(cell.downloadSpeedLabel->text(), "0B/s");
  EXPECT_EQ(cell.downloadAccelerateLabel->text(), "");
  EXPECT_EQ(cell.downloadStateIcon->objectName(), "");
  cell.stateIconClicked();  // nothing to act on
  cell.onDoubleClick(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  btTestSetUpProcess(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
