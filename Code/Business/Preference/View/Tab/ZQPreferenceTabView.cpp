// The tab list: rows, their look and the selection sent to the listener.
#include "Business/Preference/View/Tab/ZQPreferenceTabView.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>

#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
const QColor kSelectionBlue(0x1C, 0x86, 0xEE);
}  // namespace

ZQPreferenceTabCell::ZQPreferenceTabCell(QWidget* parent)
    : QWidget(parent), titleView_(new QLabel(this)), iconView_(new ZQButton(this)) {
  iconView_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  iconView_->setFocusPolicy(Qt::NoFocus);
  iconView_->setGeometry(30, (ZQPreferenceTabView::kRowHeight - 16) / 2, 16, 16);
  titleView_->setFont(ZQUIKitStyle::systemFont(13));
  titleView_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  titleView_->move(60, 0);
  setSelected(false);
}

void ZQPreferenceTabCell::showIcon(const std::optional<std::string>& name) {
  const QImage image = ZQPreferenceViewSupport::image(name.value_or(std::string()));
  iconView_->setImage(image, ZQButton::kStateOn);
  iconView_->setImage(image, ZQButton::kStateOff);
  iconView_->update();
}

void ZQPreferenceTabCell::setData(const std::shared_ptr<ZQPreferenceTabItem>& tab) {
  data_ = tab;
  titleView_->setText(ZQPreferenceViewSupport::localized(tab ? tab->name : std::nullopt));
  titleView_->adjustSize();
  titleView_->move(60, (ZQPreferenceTabView::kRowHeight - titleView_->height()) / 2);
  setSelected(selected_);
}

void ZQPreferenceTabCell::setSelected(bool selected) {
  selected_ = selected;
  // A style sheet, not the palette: the table's own sheet would otherwise keep the title black.
  titleView_->setStyleSheet(selected ? "QLabel { color: white; }" : "QLabel { color: black; }");
  showIcon(data_ ? (selected ? data_->iconSelected : data_->icon) : std::nullopt);
  update();
}

void ZQPreferenceTabCell::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter painter(this);
  painter.fillRect(rect(), kSelectionBlue);
}

ZQPreferenceTabView::ZQPreferenceTabView(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(1);
  horizontalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);  // the column spans the list
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setStyleSheet("QTableWidget { background: transparent; } QTableWidget::item:selected { background: transparent; }");
  viewport()->setAutoFillBackground(false);
  connect(this, &QTableWidget::itemSelectionChanged, this, &ZQPreferenceTabView::selectionDidChange);
}

void ZQPreferenceTabView::reloadData() {
  const QSignalBlocker blocker(this);
  clearContents();
  setRowCount(static_cast<int>(data.size()));
  for (int row = 0; row < rowCount(); ++row) {
    setItem(row, 0, new QTableWidgetItem);
    auto* cell = new ZQPreferenceTabCell;
    cell->setData(data[static_cast<std::size_t>(row)]);
    if (const auto& tab = data[static_cast<std::size_t>(row)]; tab && tab->name)
      cell->setObjectName(QString::fromStdString(*tab->name));
    // The first row starts in the selected look.
    cell->setSelected(row == 0);
    setCellWidget(row, 0, cell);
  }
}

void ZQPreferenceTabView::selectRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  // Selecting the row that is already selected still shows its page.
  if (currentRow() == row && !selectedItems().isEmpty()) {
    selectionDidChange();
    return;
  }
  setCurrentCell(row, 0);
}

ZQPreferenceTabCell* ZQPreferenceTabView::cellAt(int row) const {
  return qobject_cast<ZQPreferenceTabCell*>(cellWidget(row, 0));
}

void ZQPreferenceTabView::selectionDidChange() {
  const auto selected = selectedItems();
  if (selected.isEmpty()) {
    // The list never stays without a selection once it has rows.
    if (rowCount() > 0) setCurrentCell(std::max(0, currentRow()), 0);
    return;
  }
  const int row = selected.first()->row();
  for (int r = 0; r < rowCount(); ++r) {
    if (auto* cell = cellAt(r)) cell->setSelected(r == row);
  }
  if (row < 0 || row >= static_cast<int>(data.size())) return;
  if (event) event->didSelectTab(data[static_cast<std::size_t>(row)]);
}
