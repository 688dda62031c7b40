#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListViewCardCell.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListViewCell.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerPlayModeBoxInterface.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlaySortBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Progress/ProgressView.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TableRow/ZQTablRowView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

ZQPlayerPlayListItemRef entryOf(const ZQPlayerFolderTiledElement& element) {
  auto* entry = std::get_if<ZQPlayerPlayListItemRef>(&element);
  return entry ? *entry : nullptr;
}

// An entry row under a folder header: a faint white veil painted by the row itself, since the table's
// style sheet replaces a filled background's palette with an opaque one.
class FolderEntryRowView : public ZQTablRowView {
 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.fillRect(rect(), ZQUIKitStyle::white(0.07));
    }
    ZQTablRowView::paintEvent(event);
  }
};

ZQPlayerFolderPlayListItemRef folderOf(const ZQPlayerFolderTiledElement& element) {
  auto* folder = std::get_if<ZQPlayerFolderPlayListItemRef>(&element);
  return folder ? *folder : nullptr;
}

}  // namespace

ZQPlayerPlayListView::ZQPlayerPlayListView(const std::shared_ptr<ZQPlayerBoxManager>& manager, QWidget* parent)
    : QWidget(parent), boxManager(manager) {
  listStyle_ = ZQPlayListStyle::image;
  loadListStyle();
  setupUI();
}

ZQPlayerPlayListView::~ZQPlayerPlayListView() = default;

const char* ZQPlayerPlayListView::styleImageName(ZQPlayListStyle style) {
  switch (style) {
    case ZQPlayListStyle::text: return "playlist_style_text";
    case ZQPlayListStyle::image: return "playlist_style_image";
    case ZQPlayListStyle::folder: return "playlist_style_folder";
  }
  return "playlist_style_image";
}

const char* ZQPlayerPlayListView::styleToolTipKey(ZQPlayListStyle style) {
  switch (style) {
    case ZQPlayListStyle::text: return "boxes.playlist.listStyle.text.tip";
    case ZQPlayListStyle::image: return "boxes.playlist.listStyle.image.tip";
    case ZQPlayListStyle::folder: return "boxes.playlist.listStyle.folder.tip";
  }
  return "boxes.playlist.listStyle.image.tip";
}

void ZQPlayerPlayListView::loadListStyle() {
  const auto stored = ZQUserDefaults::decodable<std::string>(kListStyleCacheKey);
  if (!stored || stored->empty()) return;
  const QString text = QString::fromStdString(*stored);
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (ok && value >= 0 && value <= 2) listStyle_ = static_cast<ZQPlayListStyle>(value);
}

void ZQPlayerPlayListView::setupUI() {
  titleLabel_ = new ZQLabel(this);
  titleLabel_->setTextColor(ZQUIKitStyle::white(0.9));
  QFont titleFont = ZQUIKitStyle::systemFont(16);
  titleFont.setWeight(QFont::Medium);
  titleLabel_->setFont(titleFont);
  titleLabel_->setText(ZQUIKitStyle::localized("boxes.playlist.view.title", "boxes.playlist.view.title"));

  trashButton_ = new ZQButton(this);
  trashButton_->setObjectName("trashButton");
  trashButton_->setImage(zqPlayerImageNamed("trash"), ZQButton::kStateOn);
  trashButton_->setToolTip(ZQUIKitStyle::localized("boxes.playlist.delete.tip", "boxes.playlist.delete.tip"));
  trashButton_->addTarget(this, [this](ZQButton*) { trashButtonAction(); });
  trashButton_->setFixedSize(24, 24);

  if (auto manager = boxManager.lock()) {
    if (auto playMode = ZQDelegateManager::first<ZQPlayerPlayModeBoxInterface>(manager->id())) {
      if ((playModeButton_ = playMode->modeButton())) {
        playModeButton_->setParent(this);
        playModeButton_->setFixedSize(24, 24);
        playModeButton_->show();
      }
    }
  }

  styleButton_ = new ZQButton(this);
  styleButton_->setObjectName("styleButton");
  styleButton_->addTarget(this, [this](ZQButton*) { styleButtonAction(); });
  styleButton_->setFixedSize(24, 24);
  updateStyleButton();

  if (auto manager = boxManager.lock()) {
    ZQDelegateManager::notify<ZQPlayerPlaySortBoxInterface>(manager->id(), [this](ZQPlayerPlaySortBoxInterface& sorter) {
      sorter.addSortButton(this, [this](QWidget* button) {
        if (!button) return;
        button->setFixedSize(24, 24);
        sortButtons_.emplace_back(button);
      });
    });
  }

  searchBar_ = new ZQPlayerPlayListSearchBar(this);
  searchBar_->delegate = this;
  searchBar_->boxManager = boxManager;

  tableView_ = new QTableWidget(this);
  tableView_->setObjectName("playListTable");
  tableView_->setColumnCount(1);
  tableView_->horizontalHeader()->hide();
  tableView_->horizontalHeader()->setStretchLastSection(true);
  tableView_->verticalHeader()->hide();
  tableView_->setShowGrid(false);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setFocusPolicy(Qt::NoFocus);
  tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The rows draw their own selection; the table stays see-through.
  tableView_->setStyleSheet(
      "QTableWidget { background: transparent; } QTableWidget::item:selected { background: transparent; }");
  tableView_->viewport()->setAutoFillBackground(false);
  connect(tableView_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    tableView_->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
    tableViewDoubleAction();
  });
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleRows(); });
  connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncRowSelection(); });
  resize(static_cast<int>(viewWidth_), 400);
}

void ZQPlayerPlayListView::updateStyleButton() {
  if (!styleButton_) return;
  const QImage image = zqPlayerImageNamed(styleImageName(listStyle_));
  styleButton_->setImage(image, ZQButton::kStateOn);
  styleButton_->setImage(image, ZQButton::kStateOff);
  styleButton_->setToolTip(ZQUIKitStyle::localized(styleToolTipKey(listStyle_), styleToolTipKey(listStyle_)));
  styleButton_->update();
}

ZQPlayerFolderTiledList ZQPlayerPlayListView::displayList() const {
  auto source = dataSource.lock();
  if (!source) return {};
  source->setIsPlayingFolerList(false);
  if (listStyle_ == ZQPlayListStyle::folder) {
    source->setIsPlayingFolerList(true);
    return source->folderTiledPlayList();
  }
  ZQPlayerFolderTiledList list;
  for (const auto& item : source->itemList()) list.emplace_back(item);
  return list;
}

void ZQPlayerPlayListView::reload(const std::shared_ptr<ZQPlayerPlayListDataSourceProtocol>& source, bool animated) {
  if (!source) return;
  auto owner = delegate.lock();
  playingItem = owner ? owner->currentPlayItem() : nullptr;
  for (const auto& group : source->folderPlayList()) {
    std::optional<bool> remembered;
    if (!folderExpandCache.empty()) {
      auto found = folderExpandCache.find(group->path);
      if (found != folderExpandCache.end()) remembered = found->second;
    }
    if (playingItem && ZQPlayerPlayListItemList::contains(group->items, playingItem->fileURL())) group->isExpanded = true;
    // A remembered collapse gives way only to the playing entry.
    if (remembered == true) group->isExpanded = true;
    else if (remembered == false) folderExpandCache[group->path] = group->isExpanded;
  }
  source->reloadFolderTiledList();
  dataSource = source;
  if (searchBar_) searchBar_->showKeywords(source->playListID());
  if (!animated) {
    reloadTable();
    scrollToPlayingItem();
    return;
  }
  ZQProgress::showProgress(this, true, kProgressTag, 32);
  QPointer<ZQPlayerPlayListView> self(this);
  source->loadPlayList([self] {
    if (!self) return;
    self->reloadTable();
    if (QWidget* spinner = ZQProgress::viewWithTag(self, kProgressTag)) delete spinner;
    self->scrollToPlayingItem();
  });
}

int ZQPlayerPlayListView::rowHeight(int, const ZQPlayerFolderTiledList&) const {
  return listStyle_ == ZQPlayListStyle::image ? kImageRowHeight : kTextRowHeight;
}

void ZQPlayerPlayListView::reloadTable() {
  if (!tableView_) return;
  const ZQPlayerFolderTiledList list = displayList();
  tableView_->clearSelection();
  tableView_->clearContents();
  // Every row of a style has one height: set once as the rows' default rather than row by row,
  // which with tens of thousands of entries held the main thread.
  tableView_->setRowCount(0);
  tableView_->verticalHeader()->setDefaultSectionSize(rowHeight(0, list));
  tableView_->setRowCount(static_cast<int>(list.size()));
  makeVisibleRows();
}

void ZQPlayerPlayListView::makeVisibleRows() {
  // A hidden panel makes no rows: each row asks for its entry's thumbnail and duration, which a
  // closed panel does not need (the panel makes its rows when it is shown).
  if (!tableView_ || tableView_->rowCount() == 0 || !isVisible()) return;
  const ZQPlayerFolderTiledList list = displayList();
  const int viewportHeight = std::max(tableView_->viewport()->height(), height());
  int first = tableView_->rowAt(0);
  if (first < 0) first = 0;
  int last = tableView_->rowAt(viewportHeight - 1);
  if (last < 0) last = tableView_->rowCount() - 1;
  for (int row = first; row <= last && row < static_cast<int>(list.size()); ++row) {
    if (!tableView_->cellWidget(row, 0)) makeCell(row, list);
  }
}

QWidget* ZQPlayerPlayListView::cellView(int row) {
  if (!tableView_ || row < 0 || row >= tableView_->rowCount()) return nullptr;
  if (!tableView_->cellWidget(row, 0)) {
    const ZQPlayerFolderTiledList list = displayList();
    if (row >= static_cast<int>(list.size())) return nullptr;
    makeCell(row, list);
  }
  auto* rowView = qobject_cast<ZQTablRowView*>(tableView_->cellWidget(row, 0));
  if (!rowView) return nullptr;
  return rowView->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

ZQTablRowView* ZQPlayerPlayListView::rowView(int row) const {
  return tableView_ ? qobject_cast<ZQTablRowView*>(tableView_->cellWidget(row, 0)) : nullptr;
}

QWidget* ZQPlayerPlayListView::makeCell(int row, const ZQPlayerFolderTiledList& list) {
  if (row < 0 || row >= static_cast<int>(list.size())) return nullptr;
  const ZQPlayerFolderTiledElement& element = list[row];
  const auto entry = entryOf(element);
  const auto folder = folderOf(element);
  auto manager = boxManager.lock();
  auto owner = delegate.lock();
  QWidget* cell = nullptr;
  bool playing = false;
  switch (listStyle_) {
    case ZQPlayListStyle::text: {
      if (!entry) return nullptr;
      auto* textCell = new ZQPlayerPlayListViewCell(manager);
      playing = playingItem && playingItem->fileURL() == entry->fileURL();
      textCell->update(entry, row, playing);
      cell = textCell;
      break;
    }
    case ZQPlayListStyle::image: {
      if (!entry) return nullptr;
      auto* card = new ZQPlayerPlayListViewCardCell(manager);
      // A card asks the box at this moment, not at the last reload.
      auto current = owner ? owner->currentPlayItem() : nullptr;
      playing = current && current->fileURL() == entry->fileURL();
      card->update(entry, playing);
      cell = card;
      break;
    }
    case ZQPlayListStyle::folder: {
      if (folder) {
        auto* header = new ZQPlayerFolderPlayListHeaderViewCell();
        header->delegate = this;
        header->update(folder);
        cell = header;
      } else if (entry) {
        auto source = dataSource.lock();
        if (!source) return nullptr;
        const auto& indexes = source->folderTiledItemRelativeIndexCache();
        auto found = indexes.find(entry->fileURL());
        if (found == indexes.end()) return nullptr;
        auto* textCell = new ZQPlayerPlayListViewCell(manager);
        playing = playingItem && playingItem->fileURL() == entry->fileURL();
        textCell->update(entry, found->second, playing);
        cell = textCell;
      } else {
        return nullptr;
      }
      break;
    }
  }
  auto* rowView = listStyle_ == ZQPlayListStyle::folder && entry ? new FolderEntryRowView() : new ZQTablRowView();
  auto* fill = new QVBoxLayout(rowView);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(cell);
  tableView_->setCellWidget(row, 0, rowView);
  // Only the header's own button takes clicks; anything else is the table's.
  if (!folder) rowView->setAttribute(Qt::WA_TransparentForMouseEvents);
  cell->show();
  if (playing) tableView_->selectRow(row);
  rowView->setSelected(tableView_->selectionModel()->isRowSelected(row, QModelIndex()));
  return cell;
}

void ZQPlayerPlayListView::syncRowSelection() {
  if (!tableView_) return;
  for (int row = 0; row < tableView_->rowCount(); ++row) {
    if (auto* view = rowView(row)) view->setSelected(tableView_->selectionModel()->isRowSelected(row, QModelIndex()));
  }
}

void ZQPlayerPlayListView::scrollToPlayingItem() {
  if (isScrolling || !playingItem || !tableView_) return;
  const ZQPlayerFolderTiledList list = displayList();
  for (int row = 0; row < static_cast<int>(list.size()); ++row) {
    auto entry = entryOf(list[row]);
    if (!entry || entry->fileURL() != playingItem->fileURL()) continue;
    isScrolling = true;
    tableView_->scrollTo(tableView_->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    makeVisibleRows();
    isScrolling = false;
    return;
  }
}

void ZQPlayerPlayListView::folderHeaderViewCellDidClick(const ZQPlayerFolderPlayListItemRef& item) {
  if (!item) return;
  item->isExpanded = !item->isExpanded;
  if (auto source = dataSource.lock()) source->reloadFolderTiledList();
  reloadTable();
  folderExpandCache[item->path] = item->isExpanded;
}

bool ZQPlayerPlayListView::searchBarDidChangeKeywords(const std::string& keywords, bool save) {
  auto owner = delegate.lock();
  if (!owner) return false;
  owner->search(keywords, save);
  return true;
}

void ZQPlayerPlayListView::tableViewDoubleAction() {
  if (!tableView_) return;
  const int row = tableView_->currentRow();
  const ZQPlayerFolderTiledList list = displayList();
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  auto entry = entryOf(list[row]);
  if (!entry) return;
  if (searchBar_) searchBar_->isInSearch = false;
  if (auto owner = delegate.lock()) owner->play(entry, searchBar_ ? searchBar_->keywords : std::nullopt);
}

void ZQPlayerPlayListView::trashButtonAction() {
  const ZQPlayerFolderTiledList list = displayList();
  if (list.empty() || !tableView_) return;
  auto owner = delegate.lock();
  const QModelIndexList selected = tableView_->selectionModel()->selectedRows();
  if (!selected.isEmpty()) {
    std::vector<int> rows;
    for (const QModelIndex& index : selected) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    ZQPlayerPlayListItems items;
    for (int row : rows) {
      if (row < 0 || row >= static_cast<int>(list.size())) continue;
      if (auto entry = entryOf(list[row])) items.push_back(entry);
    }
    if (items.empty()) return;
    if (owner) owner->deleteItems(items);
    return;
  }
  auto source = dataSource.lock();
  if (owner) owner->deleteItems(source ? source->itemList() : ZQPlayerPlayListItems{});
}

void ZQPlayerPlayListView::styleButtonAction() {
  listStyle_ = static_cast<ZQPlayListStyle>((static_cast<int>(listStyle_) + 1) % 3);
  ZQUserDefaults::setObject<std::string>(std::to_string(static_cast<int>(listStyle_)), kListStyleCacheKey);
  updateStyleButton();
  if (auto source = dataSource.lock()) reload(source, true);
}

void ZQPlayerPlayListView::suspendWakeUpBoxes() {
  auto owner = delegate.lock();
  if (!owner) return;
  // The controls stay on screen while the panel is open.
  setWakeUpHold(true);
  if (auto source = owner->currentDataSource()) reload(source, true);
}

void ZQPlayerPlayListView::resumeWakeUpBoxes() {
  if (!delegate.lock()) return;
  setWakeUpHold(false);
}

void ZQPlayerPlayListView::setWakeUpHold(bool hold) {
  auto manager = boxManager.lock();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerWakeUpBoxInterface>(
      manager->id(), [&](ZQPlayerWakeUpBoxInterface& wakeUp) { wakeUp.setTempDisabled(hold, this); });
}

void ZQPlayerPlayListView::resizeEvent(QResizeEvent*) {
  const int w = width();
  const QSize titleSize = titleLabel_->sizeHint();
  titleLabel_->setGeometry(16, 16, std::max(0, std::min(titleSize.width(), w - 32)), titleSize.height());
  const int centreY = 16 + titleSize.height() / 2;
  trashButton_->move(w - 20 - 24, centreY - 12);
  // From right to left: trash, play mode, style, sort; the play mode's place stays free without it.
  const int playModeX = trashButton_->x() - 10 - 24;
  if (playModeButton_) playModeButton_->move(playModeX, centreY - 12);
  styleButton_->move(playModeX - 10 - 24, centreY - 12);
  for (auto& button : sortButtons_) {
    if (button) button->move(styleButton_->x() - 10 - 24, centreY - 12);
  }
  searchBar_->setGeometry(16, 49, std::max(0, w - 32), 30);
  tableView_->setGeometry(0, 90, w, std::max(0, height() - 90));
  makeVisibleRows();
}

void ZQPlayerPlayListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  makeVisibleRows();
}

void ZQPlayerPlayListView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(30, 30, 30, 235));
}

void ZQPlayerPlayListView::mousePressEvent(QMouseEvent*) {
  // Clicks on the panel's background never reach the player window behind it.
}
