// Row selection drawing.
#include "Foundation/UIKit/TableRow/ZQTablRowView.h"

#include <QPainter>

ZQTablRowView::ZQTablRowView(QWidget* parent) : QWidget(parent) {}

void ZQTablRowView::setSelected(bool on) {
  selected_ = on;
  update();
}

void ZQTablRowView::setSelectionHighlightStyle(SelectionHighlightStyle s) {
  style_ = s;
  update();
}

QColor ZQTablRowView::selectionColor() { return QColor::fromRgbF(1, 1, 1, 0.1); }

void ZQTablRowView::drawSelection(QPainter& p, const QRect& bounds, SelectionHighlightStyle style) {
  if (style == SelectionHighlightStyle::None) return;
  p.fillRect(bounds, selectionColor());
  // The outline keeps the painter's default stroke colour.
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(bounds.adjusted(0, 0, -1, -1));
}

void ZQTablRowView::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter p(this);
  drawSelection(p, rect(), style_);
}
