#include "ZQOpenPanel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

ZQOpenPanel::ZQOpenPanel(QWidget* parent) : QFileDialog(parent) {
  // The desktop's native dialog cannot take folders and files together.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFiles);
  // Room for whole names, sizes and dates: the dialog's own widths cut them to "10....MiB".
  resize(860, 540);
  if (auto* details = findChild<QTreeView*>("treeView")) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

void ZQOpenPanel::setAllowsMultipleSelection(bool allows) {
  if (allows) setFileMode(QFileDialog::ExistingFiles);
  else setFileMode(canChooseFiles_ ? QFileDialog::ExistingFile : QFileDialog::Directory);
}

QStringList ZQOpenPanel::runModal() {
  chosen_.clear();
  if (exec() != QDialog::Accepted) return {};
  return chosen_;
}

QStringList ZQOpenPanel::selectedInView() const {
  // The list and the detail view share one selection; the visible one is asked.
  for (const char* name : {"listView", "treeView"}) {
    auto* view = findChild<QAbstractItemView*>(name);
    if (!view || !view->isVisible() || !view->selectionModel()) continue;
    QModelIndexList rows = view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows) {
      // The views show the model through a sorting proxy; mapping by path avoids depending on it.
      const QString path = row.data(QFileSystemModel::FilePathRole).toString();
      if (!path.isEmpty()) paths.push_back(QDir::cleanPath(path));
    }
    return paths;
  }
  return {};
}

void ZQOpenPanel::accept() {
  const QStringList selected = selectedInView();
  const bool holdsFolder = std::any_of(selected.begin(), selected.end(),
                                       [](const QString& p) { return QFileInfo(p).isDir(); });
  if (canChooseDirectories_ && holdsFolder) {
    QStringList taken;
    for (const QString& path : selected) {
      const bool isDir = QFileInfo(path).isDir();
      if (isDir || canChooseFiles_) taken.push_back(path);
    }
    if (fileMode() != QFileDialog::ExistingFiles && taken.size() > 1) taken = taken.mid(0, 1);
    chosen_ = taken;
    QDialog::accept();
    return;
  }
  // Files only, or a typed name: the dialog's own checks and navigation apply.
  QFileDialog::accept();
  if (result() == QDialog::Accepted) {
    chosen_.clear();
    for (const QUrl& url : selectedUrls()) chosen_.push_back(url.isLocalFile() ? url.toLocalFile() : url.toString());
  }
}
