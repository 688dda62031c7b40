// Rows, selection and clicks of the play-mode list.
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeTableView.h"

#include <QMouseEvent>

ZQPlayerPlayModeTableView::ZQPlayerPlayModeTableView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void ZQPlayerPlayModeTableView::reloadData() {
  const int count = dataSource ? std::max(0, dataSource->numberOfRows()) : 0;
  while (static_cast<int>(rows_.size()) > count) {
    delete rows_.back().view.data();
    rows_.pop_back();
  }
  for (int row = 0; row < count; ++row) {
    if (row >= static_cast<int>(rows_.size())) {
      auto* view = new ZQTablRowView(this);
      view->setAttribute(Qt::WA_TransparentForMouseEvents);
      rows_.push_back({view, nullptr});
    }
    Row& r = rows_[row];
    QWidget* cell = dataSource->cellForRow(row, r.cell);
    if (cell != r.cell) {
      delete r.cell.data();
      r.cell = cell;
    }
    if (cell) {
      cell->setParent(r.view);
      cell->show();
    }
    r.view->show();
  }
  if (selectedRow_ >= count) selectedRow_ = -1;
  for (int row = 0; row < count; ++row) rows_[row].view->setSelected(row == selectedRow_);
  layoutRows();
}

void ZQPlayerPlayModeTableView::selectRow(int row) {
  selectedRow_ = (row >= 0 && row < numberOfRows()) ? row : -1;
  for (int i = 0; i < numberOfRows(); ++i) {
    if (rows_[i].view) rows_[i].view->setSelected(i == selectedRow_);
  }
}

ZQTablRowView* ZQPlayerPlayModeTableView::rowView(int row) const {
  return row >= 0 && row < numberOfRows() ? rows_[row].view.data() : nullptr;
}

QWidget* ZQPlayerPlayModeTableView::cellAt(int row) const {
  return row >= 0 && row < numberOfRows() ? rows_[row].cell.data() : nullptr;
}

int ZQPlayerPlayModeTableView::rowAt(const QPoint& point) const {
  for (int row = 0; row < numberOfRows(); ++row) {
    if (rows_[row].view && rows_[row].view->geometry().contains(point)) return row;
  }
  return -1;
}

void ZQPlayerPlayModeTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = rowAt(event->position().toPoint());
  if (row < 0) return;
  selectRow(row);
  if (dataSource) dataSource->selectionDidChange(row);
}

void ZQPlayerPlayModeTableView::resizeEvent(QResizeEvent*) { layoutRows(); }

void ZQPlayerPlayModeTableView::layoutRows() {
  int y = 0;
  for (int row = 0; row < numberOfRows(); ++row) {
    const int h = dataSource ? dataSource->heightOfRow(row) : 0;
    if (rows_[row].view) rows_[row].view->setGeometry(0, y, width(), h);
    if (rows_[row].cell) rows_[row].cell->setGeometry(0, 0, width(), h);
    y += h;
  }
}
