// The open panel against a real folder: a selection holding folders is taken as it stands, a
// selection of files goes through the dialog's own checks, and a folder without folder choice is
// entered, not returned.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QTest>

#include "Foundation/UIKit/OpenPanel/ZQOpenPanel.h"
#include "UIKitTestApp.h"
#include "zqtest/TempDir.h"

namespace {

struct Tree {
  zqtest::TempDir dir;
  QString root;
  Tree() : root(QString::fromStdString(dir.path().string())) {
    uikitTestApp();
    QDir(root).mkpath("Season 1");
    QDir(root).mkpath("Season 2");
    for (const char* name : {"clip.mp4", "notes.srt"}) {
      QFile file(root + "/" + name);
      file.open(QIODevice::WriteOnly);
      file.write("x");
    }
  }
};

QAbstractItemView* visibleList(ZQOpenPanel& panel) {
  for (const char* name : {"listView", "treeView"}) {
    auto* view = panel.findChild<QAbstractItemView*>(name);
    if (view && view->isVisible()) return view;
  }
  return nullptr;
}

// Shows the panel on the folder and selects the named entries as a user's clicks would.
bool selectEntries(ZQOpenPanel& panel, const QString& root, const QStringList& names) {
  panel.setDirectory(root);
  panel.show();
  auto* view = visibleList(panel);
  if (!view) return false;
  auto* model = view->model();
  // The listing fills in from a worker thread.
  if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 4; }, 10000)) return false;
  view->selectionModel()->clearSelection();
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    const QModelIndex index = model->index(row, 0, view->rootIndex());
    if (names.contains(index.data().toString()))
      view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  return true;
}

}  // namespace

TEST(ZQOpenPanel, TakesFoldersAndFilesTogether) {
  Tree tree;
  ZQOpenPanel panel;
  ASSERT_TRUE(selectEntries(panel, tree.root, {"Season 2", "clip.mp4", "Season 1"}));
  panel.accept();
  EXPECT_EQ(panel.result(), QDialog::Accepted);
  EXPECT_EQ(panel.chosenPaths(),
            (QStringList{tree.root + "/Season 1", tree.root + "/Season 2", tree.root + "/clip.mp4"}));
}

TEST(ZQOpenPanel, AFileSelectionIsTakenByTheDialogsOwnRules) {
  Tree tree;
  ZQOpenPanel panel;
  ASSERT_TRUE(selectEntries(panel, tree.root, {"clip.mp4", "notes.srt"}));
  panel.accept();
  EXPECT_EQ(panel.result(), QDialog::Accepted);
  QStringList chosen = panel.chosenPaths();
  chosen.sort();
  EXPECT_EQ(chosen, (QStringList{tree.root + "/clip.mp4", tree.root + "/notes.srt"}));
}

TEST(ZQOpenPanel, WithoutFolderChoiceAFolderIsEntered) {
  Tree tree;
  ZQOpenPanel panel;
  panel.setCanChooseDirectories(false);
  ASSERT_TRUE(selectEntries(panel, tree.root, {"Season 1"}));
  panel.accept();
  EXPECT_NE(panel.result(), QDialog::Accepted);
  EXPECT_TRUE(panel.chosenPaths().isEmpty());
  EXPECT_EQ(QDir::cleanPath(panel.directory().absolutePath()), tree.root + "/Season 1");
}
