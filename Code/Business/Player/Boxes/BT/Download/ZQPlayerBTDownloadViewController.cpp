#include "Business/Player/Boxes/BT/Download/ZQPlayerBTDownloadViewController.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

#include "Business/Player/Boxes/BT/DownLoadList/Model/ZQPlayerBTRowText.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"
#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/Extensions/ZQUnitUtils.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"

namespace {
constexpr const char* kSavePathKey = "btDownloadSavePathKey";

QString text(const char* key, const char* fallback) { return ZQUIKitStyle::localized(key, fallback); }

QLabel* makeLabel(QWidget* parent, const QString& value, const char* color) {
  auto* label = new QLabel(value, parent);
  label->setStyleSheet(QString("color:%1; font-size:12px; background:transparent;").arg(color));
  label->adjustSize();
  return label;
}

QPixmap picture(const char* name) { return QPixmap::fromImage(zqPlayerImageNamed(name)); }

// The tick column: a light box, blue with a white tick when on, whatever the application's palette.
class TickDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QRectF box(option.rect.center().x() - 6.5, option.rect.center().y() - 6.5, 13, 13);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(on ? QColor("#208EFF") : QColor("#8C8C8C"), 1));
    painter->setBrush(on ? QColor("#208EFF") : QColor(Qt::white));
    painter->drawRoundedRect(box, 2.5, 2.5);
    if (on) {
      painter->setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter->setBrush(Qt::NoBrush);
      const QPointF tick[] = {box.topLeft() + QPointF(3, 6.8), box.topLeft() + QPointF(5.6, 9.4),
                              box.topLeft() + QPointF(10.2, 3.8)};
      painter->drawPolyline(tick, 3);
    }
    painter->restore();
  }
};

QPushButton* makeButton(QWidget* parent, const QString& title, const QString& style, const QRect& frame) {
  auto* button = new QPushButton(title, parent);
  button->setStyleSheet(style);
  button->setGeometry(frame);
  return button;
}
}  // namespace

// ---- file table ----

ZQPlayerBTDownloadTableView::ZQPlayerBTDownloadTableView(QWidget* parent) : QWidget(parent) {
  setObjectName("btTable");
  setStyleSheet("#btTable { border: 1px solid #BFBFBF; }");
  resize(540, 177);
  auto* name = makeLabel(this, text("boxes.bt.download.table.fileName", "File name"), "#333333");
  name->move(17, 5);
  auto* type = makeLabel(this, text("boxes.bt.download.table.type", "Type"), "#333333");
  type->move(width() - 146 - type->width(), 5);
  auto* size = makeLabel(this, text("boxes.bt.download.table.size", "Size"), "#333333");
  size->move(width() - 36 - size->width(), 5);

  table_ = new QTableWidget(this);
  table_->setGeometry(0, 24, width(), 124);
  table_->setColumnCount(5);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(24);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setIconSize(QSize(16, 16));
  table_->setItemDelegateForColumn(0, new TickDelegate(table_));
  table_->setStyleSheet("background: transparent; border: none; font-size: 12px; color: #333333;");
  table_->setColumnWidth(0, 28);
  table_->setColumnWidth(1, 300);
  table_->setColumnWidth(2, 80);
  table_->setColumnWidth(3, 110);
  table_->setColumnWidth(4, 20);
  connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) { onCellClick(row); });

  auto* bottom = new QWidget(this);
  bottom->setGeometry(0, height() - 30, width(), 30);
  bottom->setStyleSheet("background: #F5F5F5;");
  bottomText_ = makeLabel(bottom, QString(), "#666666");
  bottomText_->setGeometry(10, 0, width() - 20, 30);
}

void ZQPlayerBTDownloadTableView::setFiles(const std::vector<std::shared_ptr<Corvex::BTTorrentFileInfo>>& files) {
  for (const auto& file : files) {
    auto item = std::make_shared<ZQPlayerBTDownloadItem>();
    item->info = file;
    item->isSelected = file && ZQSupportFileUtil::matches(file->fileName, ZQSupportFileUtil::videoExtensions());
    items.push_back(item);
  }
  reload();
}

void ZQPlayerBTDownloadTableView::setTaskFiles(const std::vector<ZQPlayerBTTaskFileInfoPtr>& files) {
  for (const auto& file : files) {
    if (!file) continue;
    auto item = std::make_shared<ZQPlayerBTDownloadItem>();
    item->info = std::make_shared<Corvex::BTTorrentFileInfo>();
    item->info->fileIndex = file->fileIndex;
    item->info->fileName = file->name;
    item->info->fileSize = file->fileSize;
    item->isSelected = file->isSelect;
    items.push_back(item);
  }
  reload();
}

std::string ZQPlayerBTDownloadTableView::typeImage(const std::string& fileName) {
  if (ZQSupportFileUtil::matches(fileName, ZQSupportFileUtil::videoExtensions())) return "bt_type_video";
  if (ZQSupportFileUtil::matches(fileName, ZQSupportFileUtil::audioExtensions())) return "bt_type_audio";
  if (ZQSupportFileUtil::matches(fileName, ZQSupportFileUtil::imageExtensions())) return "bt_type_image";
  return "bt_type_other";
}

std::string ZQPlayerBTDownloadTableView::baseName(const std::string& fileName) {
  const std::string ext = ZQSupportFileUtil::extension(fileName);
  if (ext.empty()) return fileName;
  return fileName.substr(0, fileName.size() - ext.size() - 1);
}

void ZQPlayerBTDownloadTableView::reload() {
  int count = 0;
  std::int64_t total = 0;
  for (const auto& item : items) {
    if (!item->isSelected) continue;
    ++count;
    total += item->info ? item->info->fileSize : 0;
  }
  bottomText_->setText(text("boxes.bt.download.table.text", "%1 files selected, %2 in all")
                           .arg(count)
                           .arg(QString::fromStdString(ZQUnitUtils::sizeText(total))));
  if (event) event();
  table_->setRowCount(static_cast<int>(items.size()));
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    const auto& item = items[static_cast<std::size_t>(row)];
    const std::string name = item->info ? item->info->fileName : std::string();
    auto* tick = new QTableWidgetItem();
    tick->setFlags(Qt::ItemIsEnabled);
    tick->setCheckState(item->isSelected ? Qt::Checked : Qt::Unchecked);
    table_->setItem(row, 0, tick);
    auto* nameItem = new QTableWidgetItem(item->info ? QString::fromStdString(baseName(name)) : QString());
    nameItem->setToolTip(nameItem->text());
    const std::string image = item->info ? typeImage(name) : std::string();
    nameItem->setData(Qt::UserRole, QString::fromStdString(image));
    if (!image.empty()) nameItem->setIcon(QIcon(QPixmap::fromImage(zqPlayerImageNamed(image.c_str()))));
    table_->setItem(row, 1, nameItem);
    table_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(ZQSupportFileUtil::extension(name))));
    auto* sizeItem = new QTableWidgetItem(
        QString::fromStdString(ZQUnitUtils::sizeText(item->info ? item->info->fileSize : 0)));
    sizeItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, 3, sizeItem);
  }
}

void ZQPlayerBTDownloadTableView::onCellClick(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  auto& item = items[static_cast<std::size_t>(index)];
  item->isSelected = !item->isSelected;
  reload();
}

// ---- dialog ----

ZQPlayerBTDownloadViewController::ZQPlayerBTDownloadViewController(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName("btDownload");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#btDownload { background: white; border: 1px solid rgba(0,0,0,0.2); border-radius: 3px; }");
  resize(600, 470);

  closeButton = makeButton(this, QString(), "border:none;", QRect(11, 11, 10, 10));
  closeButton->setIcon(QIcon(picture("fileinfo_close")));
  closeButton->setIconSize(QSize(10, 10));
  connect(closeButton, &QPushButton::clicked, this, [this] { closeButtonDidClicked(); });
  titleLabel = makeLabel(this, text("boxes.bt.download.title", "Download task"), "#000000");
  titleLabel->setStyleSheet("color:#000000; font-size:12px; font-weight:bold;");
  titleLabel->setAlignment(Qt::AlignCenter);
  titleLabel->setGeometry(0, 8, 600, 16);
  // The full-width title lies over the close button: clicks pass through it.
  titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  closeButton->setObjectName("btDownloadCloseButton");
  closeButton->raise();
  // Above the player window it belongs to, also when it opens at launch before that window shows.
  ZQWindowController::keepAboveOpener(this);
  infoImage = new QLabel(this);
  infoImage->setPixmap(picture("bt_file_info"));
  infoImage->setGeometry(30, 45, 45, 37);
  infoName = makeLabel(this, QString(), "#333333");
  infoName->setWordWrap(true);
  infoName->setGeometry(91, 43, 300, 40);
  infoSize = makeLabel(this, QString(), "#999999");
  infoSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  infoSize->setGeometry(400, 55, 170, 16);
  selectName = makeLabel(this, text("boxes.bt.download.selectTitle", "Choose the files to download:"), "#333333");
  selectName->move(30, 113);
  btTable = new ZQPlayerBTDownloadTableView(this);
  btTable->move(30, 140);
  btTable->event = [this] { onSelectChanged(); };
  const QString selectAll = text("boxes.bt.download.selectAll", "Select all");
  // As wide as its text needs in the user's language, and no narrower than before.
  const int selectAllWidth = std::max(38, QFontMetrics(font()).horizontalAdvance(selectAll) + 12);
  allSelect = makeButton(this, selectAll, QString(), QRect(570 - selectAllWidth, 113 + selectName->height() - 20, selectAllWidth, 20));
  allSelect->setCheckable(true);
  connect(allSelect, &QPushButton::clicked, this, [this] { onAllSelect(); });

  savaPathText = makeLabel(this, text("boxes.bt.download.savePathTitle", "Save to:"), "#333333");
  savaPathText->move(30, 470 - 118 - savaPathText->height());
  saveImage = makeButton(this, QString(), "border:none;", QRect(600 - 30 - 24, 470 - 78 - 24, 24, 24));
  saveImage->setIcon(QIcon(picture("bt_download_save")));
  saveImage->setIconSize(QSize(24, 24));
  connect(saveImage, &QPushButton::clicked, this, [this] { onSelectSavePath(); });
  savePathBord = new QWidget(this);
  savePathBord->setObjectName("savePathBord");
  savePathBord->setStyleSheet("#savePathBord { border: 1px solid #BFBFBF; }");
  savePathBord->setGeometry(30, saveImage->y() + 12 - 15, saveImage->x() - 30 - 30, 30);
  const std::string folder = storedFolder();
  savePath = folder.empty() ? makeLabel(this, text("boxes.bt.download.savePath", "Choose a folder to save to"), "#999999")
                            : makeLabel(this, QString::fromStdString(folder), "#333333");
  savePath->setGeometry(45, savePathBord->y() + 7, savePathBord->width() - 30, 16);
  savePath->setObjectName("btSavePathLabel");

  cancel = makeButton(this, text("boxes.bt.download.cancel", "Cancel"),
                      "color:#000000; background:#EFEFEF; border-radius:2px;", QRect(30, 470 - 18 - 30, 74, 30));
  connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
  const QRect nowFrame(600 - 30 - 100, 470 - 18 - 30, 100, 30);
  const QRect laterFrame(600 - 154 - 100, 470 - 18 - 30, 100, 30);
  const QString nowTitle = text("boxes.bt.download.download", "Download now");
  const QString laterTitle = text("boxes.bt.download.dowloadLater", "Download later");
  download_ = makeButton(this, nowTitle, "color:#FFFFFF; background:#208EFF; border-radius:2px;", nowFrame);
  downloadEnableNo = makeButton(this, nowTitle, "color:#888888; background:#EFEFEF; border-radius:2px;", nowFrame);
  downloadEnableNo->setEnabled(false);
  downloadLater =
      makeButton(this, laterTitle, "color:#333333; border:1px solid #208EFF; border-radius:2px;", laterFrame);
  downloadLaterEnableNo =
      makeButton(this, laterTitle, "color:#888888; border:1px solid #208EFF; border-radius:2px;", laterFrame);
  downloadLaterEnableNo->setEnabled(false);
  download_->setObjectName("btDownloadNowButton");
  downloadEnableNo->setObjectName("btDownloadNowButton");
  for (QPushButton* button : {download_, downloadEnableNo})
    connect(button, &QPushButton::clicked, this, [this] { onDownload(); });
  for (QPushButton* button : {downloadLater, downloadLaterEnableNo})
    connect(button, &QPushButton::clicked, this, [this] { onDownloadLater(); });
  refreshAllSelect();
  refreshButtons();
}

ZQPlayerBTDownloadViewController::~ZQPlayerBTDownloadViewController() = default;

void ZQPlayerBTDownloadViewController::install() {
  ZQPlayerBTDownloadWindowController::factory() = [] {
    auto* dialog = new ZQPlayerBTDownloadViewController();
    // The box may drop its hold from inside the dialog's own close handling.
    return std::shared_ptr<ZQPlayerBTDownloadWindowController>(
        dialog, [](ZQPlayerBTDownloadWindowController* window) {
          static_cast<ZQPlayerBTDownloadViewController*>(window)->deleteLater();
        });
  };
}

std::function<std::string(const std::string&)>& ZQPlayerBTDownloadViewController::folderChooser() {
  static std::function<std::string(const std::string&)> chooser = [](const std::string& current) {
    return QFileDialog::getExistingDirectory(nullptr, QString(), QString::fromStdString(current)).toStdString();
  };
  return chooser;
}

std::string ZQPlayerBTDownloadViewController::storedFolder() const {
  return ZQPreference::defaults().stringForKey(kSavePathKey).value_or(std::string());
}

void ZQPlayerBTDownloadViewController::showWindow() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  show();
}

void ZQPlayerBTDownloadViewController::configure(const std::shared_ptr<Corvex::BTTorrentInfo>& info,
                                                  const std::optional<std::string>& key,
                                                  const ZQPlayerBTTaskItemPtr& task) {
  btPath = key;
  btInfo = info;
  btItem = task;
  if (task && !info && !key) {
    infoName->setText(QString::fromStdString(task->name));
    std::int64_t total = 0;
    for (const auto& file : task->fileList) total += file ? file->fileSize : 0;
    infoSize->setText(QString::fromStdString(ZQUnitUtils::sizeText(total)));
    btTable->setTaskFiles(task->fileList);
    saveImage->hide();
    isExitsSelectMode = true;
  } else if (!task && info && key) {
    infoName->setText(QString::fromStdString(info->name));
    infoSize->setText(QString::fromStdString(ZQUnitUtils::sizeText(info->size)));
    btTable->setFiles(info->files);
  }
  refreshAllSelect();
  refreshButtons();
}

void ZQPlayerBTDownloadViewController::showSelectPathStyle(const std::string& magnet) {
  isSelectPathStyle = true;
  btPath = magnet;
  // The folder row and the buttons keep their distance from the bottom edge.
  const int shift = 470 - 170;
  for (QWidget* child : std::initializer_list<QWidget*>{savaPathText, static_cast<QWidget*>(saveImage), savePathBord, static_cast<QWidget*>(savePath),
                         static_cast<QWidget*>(cancel), static_cast<QWidget*>(download_),
                         static_cast<QWidget*>(downloadEnableNo), static_cast<QWidget*>(downloadLater),
                         static_cast<QWidget*>(downloadLaterEnableNo)})
    child->move(child->x(), child->y() - shift);
  resize(600, 170);
  if (isVisible()) showWindow();
  for (QWidget* child : std::initializer_list<QWidget*>{static_cast<QWidget*>(titleLabel), static_cast<QWidget*>(infoImage),
                         static_cast<QWidget*>(infoName), static_cast<QWidget*>(infoSize),
                         static_cast<QWidget*>(selectName), static_cast<QWidget*>(btTable),
                         static_cast<QWidget*>(allSelect)})
    child->hide();
  refreshButtons();
}

void ZQPlayerBTDownloadViewController::onSelectChanged() {
  refreshAllSelect();
  refreshButtons();
}

void ZQPlayerBTDownloadViewController::refreshAllSelect() {
  std::vector<bool> ticks;
  for (const auto& item : btTable->items) ticks.push_back(item->isSelected);
  const bool all = ZQPlayerBTRowText::allSelected(ticks);
  allSelect->setChecked(all);
  allSelect->setStyleSheet(all ? "color:#208EFF; background:white; border:1px solid #208EFF; border-radius:2px;"
                               : "color:#000000; background:#D8D8D8; border:0px; border-radius:2px;");
}

void ZQPlayerBTDownloadViewController::refreshButtons() {
  bool any = false;
  for (const auto& item : btTable->items) any = any || item->isSelected;
  const bool enabled = ZQPlayerBTRowText::downloadEnabled(btPath, isSelectPathStyle, storedFolder(), any);
  download_->setVisible(enabled);
  downloadLater->setVisible(enabled);
  downloadEnableNo->setVisible(!enabled);
  downloadLaterEnableNo->setVisible(!enabled);
  const bool magnet = btPath && btPath->rfind("magnet", 0) == 0;
  if (!magnet && isExitsSelectMode) {
    const QString save = text("boxes.bt.download.save.text", "Save");
    download_->setText(save);
    downloadEnableNo->setText(save);
    downloadLater->hide();
    downloadLaterEnableNo->hide();
  }
}

void ZQPlayerBTDownloadViewController::onSelectSavePath() {
  const std::string path = folderChooser() ? folderChooser()(storedFolder()) : std::string();
  if (path.empty()) return;
  ZQPreference::setValue(path, kSavePathKey);
  ZQBookMark::save(QUrl::fromLocalFile(QString::fromStdString(path) + "/"));
  savePath->setText(QString::fromStdString(path));
  refreshButtons();
}

void ZQPlayerBTDownloadViewController::onAllSelect() {
  std::vector<bool> ticks;
  for (const auto& item : btTable->items) ticks.push_back(item->isSelected);
  const auto next = ZQPlayerBTRowText::toggleAll(ticks);
  for (std::size_t i = 0; i < next.size(); ++i) btTable->items[i]->isSelected = next[i];
  btTable->reload();
  refreshButtons();
}

void ZQPlayerBTDownloadViewController::download(bool downloadNow) {
  const std::string folder = storedFolder();
  if (folder.empty()) return;
  std::vector<std::int32_t> indexes;
  for (const auto& item : btTable->items)
    if (item->isSelected && item->info) indexes.push_back(item->info->fileIndex);
  bool notify = false;
  auto manager = ZQPlayerBTManager::shared();
  if (btPath) {
    if (btPath->rfind("magnet", 0) == 0) {
      if (onDownloadMagnetCallback) onDownloadMagnetCallback(indexes, downloadNow, folder);
      notify = !isSelectPathStyle;
    } else {
      manager->downloadTorrent(*btPath, folder, indexes, downloadNow);
      notify = true;
    }
  } else if (btItem) {
    if (btItem->sourceType == ZQPlayerBTTaskSourceType::magnet) {
      manager->downloadMagnet(btItem->sourceURL.toString().toStdString(), btItem->saveURL.path().toStdString(),
                              indexes, downloadNow, false, false);
    } else {
      // A task the engine cannot find keeps its dialog open behind the alert.
      if (!manager->changeTorrentTaskSelection(btItem, indexes, downloadNow)) return;
      notify = true;
    }
  }
  if (notify)
    if (auto listener = delegate.lock()) listener->onDownloadStart();
  finish();
}

void ZQPlayerBTDownloadViewController::closeButtonDidClicked() {
  const std::string folder = storedFolder();
  if (btPath && btPath->rfind("magnet", 0) == 0 && !folder.empty() && btInfo)
    ZQPlayerBTManager::shared()->cancelMagnet(btInfo->btHash, btInfo, folder);
  finish();
}

void ZQPlayerBTDownloadViewController::finish() {
  if (closed_) return;
  closed_ = true;
  hide();
  if (auto handler = std::move(willClose)) handler();
}

void ZQPlayerBTDownloadViewController::closeEvent(QCloseEvent* event) {
  // The window manager's close button behaves as the dialog's own.
  event->ignore();
  closeButtonDidClicked();
}
