#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListViewCell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>

#include "Business/Player/Boxes/BT/DownLoadList/Model/ZQPlayerBTRowText.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

QLabel* makeLabel(QWidget* parent, int fontSize, const char* color) {
  auto* label = new QLabel(parent);
  label->setStyleSheet(QString("color:%1; font-size:%2px; background:transparent;").arg(color).arg(fontSize));
  return label;
}

QPushButton* makeFlatButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFlat(true);
  button->setStyleSheet("border:none; background:transparent;");
  return button;
}

QWidget* makeBar(QWidget* parent, const char* color) {
  auto* bar = new QWidget(parent);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QString("background:%1; border-radius:1px;").arg(color));
  return bar;
}

// The named drawing on the button; none for an empty name.
void setPicture(QPushButton* button, const std::string& name) {
  button->setObjectName(QString::fromStdString(name));
  button->setIcon(name.empty() ? QIcon() : QIcon(QPixmap::fromImage(zqPlayerImageNamed(name.c_str()))));
  button->setIconSize(QSize(12, 12));
}

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ParentMouseView::ParentMouseView(QWidget* parent) : QWidget(parent) {}

void ParentMouseView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (deletgate) deletgate->onDoubleClick(info.lock());
}

ZQPlayerBTTaskListViewCell::ZQPlayerBTTaskListViewCell(std::weak_ptr<ZQPlayerBoxManager> manager, QWidget* parent)
    : QWidget(parent), boxManager(std::move(manager)) {
  expandedIcon = makeLabel(this, 13, "#FFFFFF");
  expandedIcon->setObjectName("playlist_playing");
  titleLabel = makeLabel(this, 13, "white");
  clickButton = makeFlatButton(this, "clickButton");
  deleteIcon = makeFlatButton(this, "delete");
  downloadListIcon = makeFlatButton(this, "bt_download_list");
  downloadStateIcon = makeFlatButton(this, "");
  downloadSizeLabel = makeLabel(this, 13, "rgba(255,255,255,0.3)");
  durationLabel = makeLabel(this, 13, "rgba(255,255,255,0.3)");
  downloadSpeedLabel = makeLabel(this, 13, "rgba(255,255,255,0.3)");
  downloadAccelerateLabel = makeLabel(this, 13, "#6d9eeb");
  progressBg = makeBar(this, "rgba(216,216,216,0.1)");
  progressFg = makeBar(this, "#208EFF");
  expandView = new QWidget(this);
  expandView->setAttribute(Qt::WA_StyledBackground);
  expandView->setStyleSheet("background:rgba(255,255,255,0.06); border-radius:5px;");
  expandedIcon->setText("▸");
  setPicture(deleteIcon, "delete");
  setPicture(downloadListIcon, "bt_download_list");
  // The head's texts lie over its click area: a click on the name or the sizes expands the row too.
  for (QLabel* label : {expandedIcon, titleLabel, downloadSizeLabel, durationLabel, downloadSpeedLabel, downloadAccelerateLabel})
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(clickButton, &QPushButton::clicked, this, [this] { toggleExpanded(); });
  connect(deleteIcon, &QPushButton::clicked, this, [this] { confirmDelete(); });
  connect(downloadStateIcon, &QPushButton::clicked, this, [this] { stateIconClicked(); });
  connect(downloadListIcon, &QPushButton::clicked, this, [this] { showDownloadList(); });
}

void ZQPlayerBTTaskListViewCell::update(const ZQPlayerBTTaskListCellViewModelPtr& model) {
  namespace T = ZQPlayerBTRowText;
  viewModel = model;
  const ZQPlayerBTTaskItemPtr task = model ? model->taskInfo : nullptr;
  const bool expanded = model && model->isExpanded;
  const int w = std::max(width(), 400);
  expandedIcon->setObjectName(expanded ? "playlist_folder_expand" : "playlist_folder_fold");
  expandedIcon->setText(expanded ? "▾" : "▸");
  expandedIcon->setGeometry(2, 2, 14, 17);
  titleLabel->setText(task ? q(task->name) : QString());
  titleLabel->setToolTip(titleLabel->text());
  const std::string state = T::stateImage(task);
  setPicture(downloadStateIcon, state);
  downloadStateIcon->setGeometry(w - 10 - 12, 5, 12, 12);
  deleteIcon->setGeometry(downloadStateIcon->x() - 10 - 12, 5, 12, 12);
  downloadListIcon->setGeometry(deleteIcon->x() - 10 - 12, 5, 12, 12);
  titleLabel->setGeometry(18, 2, downloadListIcon->x() - 8 - 18, 17);
  const int lineTop = titleLabel->y() + titleLabel->height() + 9;
  downloadSizeLabel->setText(q(T::sizeText(task)));
  durationLabel->setText(q(T::remainingText(T::remainingSeconds(task))));
  downloadSpeedLabel->setText(q(T::speedText(task)));
  downloadAccelerateLabel->setText(q(T::accelerateText(task)));
  for (QLabel* label : {downloadSizeLabel, durationLabel, downloadSpeedLabel, downloadAccelerateLabel}) label->adjustSize();
  const int right = downloadStateIcon->x() + 12;
  downloadAccelerateLabel->move(right - downloadAccelerateLabel->width(), lineTop);
  downloadSpeedLabel->move(downloadAccelerateLabel->x() - downloadSpeedLabel->width(), lineTop);
  durationLabel->move(downloadSpeedLabel->x() - 3 - durationLabel->width(), lineTop);
  downloadSizeLabel->move(18, lineTop);
  clickButton->setGeometry(2, 2, right - 2, downloadSizeLabel->y() + downloadSizeLabel->height() - 2);
  clickButton->lower();
  progressBg->setGeometry(18, downloadSizeLabel->y() + downloadSizeLabel->height() + 5, right - 18, 3);
  progressFg->setGeometry(progressBg->x(), progressBg->y(), static_cast<int>(progressBg->width() * T::progressRatio(task)), 3);
  progressBg->setVisible(!expanded);
  progressFg->setVisible(!expanded);

  const auto files = T::selectedFiles(task);
  if (expanded) {
    expandView->setGeometry(18, downloadSpeedLabel->y() + downloadSpeedLabel->height() + 6, right - 18,
                            38 * static_cast<int>(files.size()));
    expandView->show();
  } else {
    expandView->hide();
  }
  for (QWidget* view : itemViews) view->deleteLater();
  itemViews.clear();
  if (!expanded || !task) return;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& file = files[i];
    const bool playing = model->playIndex && *model->playIndex == file->fileIndex;
    const char* color = playing ? "#208EFF" : "rgba(255,255,255,0.8)";
    const int top = expandView->y() + 38 * static_cast<int>(i);
    const int left = expandView->x() + 5;
    auto* index = makeLabel(this, 12, "rgba(255,255,255,0.8)");
    index->setText(QString::number(i + 1));
    index->setGeometry(left, top + 10, 20, 18);
    index->setVisible(!playing);
    auto* percent = makeLabel(this, 12, color);
    percent->setText(q(T::filePercentText(*file)));
    percent->setGeometry(left + expandView->width() - 40, top + 10, 40, 18);
    auto* name = makeLabel(this, 12, color);
    name->setText(q(file->name));
    name->setToolTip(name->text());
    name->setGeometry(left + 20, top + 10, std::max(0, percent->x() - 30 - left - 20), 18);
    auto* line = new ParentMouseView(this);
    line->info = file;
    line->deletgate = this;
    line->setGeometry(left, top, expandView->width(), 38);
    auto* icon = makeLabel(this, 12, "#208EFF");
    icon->setObjectName("playlist_playing");
    icon->setText("▶");
    icon->setGeometry(left, top + 11, 16, 16);
    icon->setVisible(playing);
    for (QWidget* view : {static_cast<QWidget*>(line), static_cast<QWidget*>(index), static_cast<QWidget*>(name),
                          static_cast<QWidget*>(percent), static_cast<QWidget*>(icon)}) {
      itemViews.push_back(view);
      view->show();
    }
    index->setVisible(!playing);
    icon->setVisible(playing);
    line->raise();
    icon->raise();
  }
}

void ZQPlayerBTTaskListViewCell::toggleExpanded() {
  if (!viewModel) return;
  viewModel->isExpanded = !viewModel->isExpanded;
  viewModel->updateHeight();
  if (delegate) delegate->reloadList();
}

std::function<void(const QString&, std::function<void(bool)>)>& ZQPlayerBTTaskListViewCell::confirmPresenter() {
  static std::function<void(const QString&, std::function<void(bool)>)> presenter =
      [](const QString& title, std::function<void(bool)> completion) { ZQAlert::confirm(title, QString(), completion); };
  return presenter;
}

std::function<void(const std::string&)>& ZQPlayerBTTaskListViewCell::revealer() {
  static std::function<void(const std::string&)> reveal = [](const std::string& path) {
    const QUrl url = QUrl::fromLocalFile(q(path));
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{url.toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
      QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(q(path)).absolutePath()));
  };
  return reveal;
}

void ZQPlayerBTTaskListViewCell::confirmDelete() {
  auto* self = this;
  const auto model = viewModel;
  confirmPresenter()(ZQUIKitStyle::localized("boxes.bt.download.list.delete.title",
                                             "Delete the download task and its downloaded files?"),
                     [self, model](bool confirmed) {
                       if (!confirmed || !model || !model->taskInfo) return;
                       ZQPlayerBTManager::shared()->deleteTask(model->taskInfo);
                       if (self->delegate) self->delegate->reloadList();
                     });
}

void ZQPlayerBTTaskListViewCell::stateIconClicked() {
  const ZQPlayerBTTaskItemPtr task = viewModel ? viewModel->taskInfo : nullptr;
  if (!task) return;
  auto manager = ZQPlayerBTManager::shared();
  switch (ZQPlayerBTRowText::stateAction(task)) {
    case ZQPlayerBTRowText::StateAction::resume:
      manager->setTask(task, false);
      task->downloadState = ZQPlayerBTTaskDownloadState::downloading;
      resumeIfFilesMissing();
      break;
    case ZQPlayerBTRowText::StateAction::pause:
      manager->setTask(task, true);
      task->downloadState = ZQPlayerBTTaskDownloadState::pause;
      break;
    case ZQPlayerBTRowText::StateAction::reveal:
      if (revealer()) revealer()(ZQPlayerBTRowText::revealPath(task));
      break;
    case ZQPlayerBTRowText::StateAction::restart:
      manager->resumeTask(task);
      task->downloadState = ZQPlayerBTTaskDownloadState::downloading;
      break;
    case ZQPlayerBTRowText::StateAction::none:
      break;
  }
  if (delegate) delegate->reloadList();
}

void ZQPlayerBTTaskListViewCell::resumeIfFilesMissing() {
  const ZQPlayerBTTaskItemPtr task = viewModel ? viewModel->taskInfo : nullptr;
  if (!ZQPlayerBTRowText::downloadedFilesMissing(task)) return;
  auto manager = ZQPlayerBTManager::shared();
  manager->resumeTask(task);
  manager->setTask(task, false);
}

void ZQPlayerBTTaskListViewCell::showDownloadList() {
  const ZQPlayerBTTaskItemPtr task = viewModel ? viewModel->taskInfo : nullptr;
  auto manager = boxManager.lock();
  if (!task || !manager) return;
  ZQDelegateManager::notify<ZQPlayerBTBoxInterface>(manager->id(),
                                                    [task](ZQPlayerBTBoxInterface& box) { box.showDownloadWindow(task); });
}

void ZQPlayerBTTaskListViewCell::onDoubleClick(const ZQPlayerBTTaskFileInfoPtr& fileInfo) {
  resumeIfFilesMissing();
  if (!fileInfo) return;
  if (!ZQPlayerBTRowText::playableFromList(fileInfo->name)) {
    ZQAlert::show(std::nullopt, ZQUIKitStyle::localized("boxes.openfile.unsupported", "This file type is not supported"),
                  ZQAlertStyle::informational);
    return;
  }
  if (!delegate) return;
  for (const auto& model : ZQPlayerBTTaskListManager::shared().viewModelList()) model->playIndex = -1;
  if (!viewModel) {
    delegate->reloadList();
    return;
  }
  viewModel->playIndex = fileInfo->fileIndex;
  auto* listener = delegate;
  const auto task = viewModel->taskInfo;
  listener->reloadList();
  if (task) listener->playFile(task, fileInfo->fileIndex);
}

ZQPlayerMagnetListViewCell::ZQPlayerMagnetListViewCell(std::weak_ptr<ZQPlayerBoxManager> manager, QWidget* parent)
    : QWidget(parent), boxManager(std::move(manager)) {
  bgView = new QWidget(this);
  bgView->setAttribute(Qt::WA_StyledBackground);
  bgView->setStyleSheet("background:black; border-radius:6px;");
}

void ZQPlayerMagnetListViewCell::update(const std::vector<ZQPlayerBTTaskItemPtr>& tasks) {
  const int w = std::max(width(), 400);
  bgView->setGeometry(20, 0, w - 30, 40 * static_cast<int>(tasks.size()));
  // The old lines go at once: a spinner of theirs must not turn until the deferred delete.
  for (QWidget* view : itemViews) {
    view->hide();
    view->deleteLater();
  }
  itemViews.clear();
  deleteButtons.clear();
  spinners.clear();
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const int top = 40 * static_cast<int>(i);
    auto* hash = makeLabel(this, 12, "white");
    hash->setText(q(tasks[i]->btHash));
    hash->setToolTip(hash->text());
    auto* status = makeLabel(this, 12, "white");
    status->setText(ZQUIKitStyle::localized("boxes.bt.download.list.parsing", "Parsing"));
    auto* button = makeFlatButton(this, "delete_magnet");
    setPicture(button, "delete_magnet");
    const int right = bgView->x() + bgView->width();
    button->setGeometry(right - 10 - 12, top + 14, 12, 12);
    auto* spinner = new ProgressView(this);
    spinner->setGeometry(button->x() - 10 - 12, top + 14, 12, 12);
    status->setGeometry(spinner->x() - 10 - 50, top + 11, 50, 18);
    hash->setGeometry(bgView->x() + 10, top + 11, std::max(0, status->x() - 10 - bgView->x() - 10), 18);
    std::weak_ptr<ZQPlayerBTTaskItem> weakTask = tasks[i];
    connect(button, &QPushButton::clicked, this, [this, weakTask] {
      auto task = weakTask.lock();
      if (!task) return;
      ZQPlayerBTManager::shared()->deleteTask(task);
      magnetTaskDidDelete();
    });
    for (QWidget* view : {static_cast<QWidget*>(hash), static_cast<QWidget*>(status), static_cast<QWidget*>(spinner),
                          static_cast<QWidget*>(button)}) {
      itemViews.push_back(view);
      view->show();
    }
    spinner->startAnimation();
    deleteButtons.push_back(button);
    spinners.push_back(spinner);
  }
}

void ZQPlayerMagnetListViewCell::magnetTaskDidDelete() {
  if (reloadList) reloadList();
}
