// Segment layout, reload and selection.
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"

#include <QPainter>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Platform/Geometry/ZQAnchor.h"

ZQSegmentButton::ZQSegmentButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setFont(ZQUIKitStyle::systemFont(12));
  setFocusPolicy(Qt::NoFocus);
  backgroundColor = ZQSegmentedView::normalColor();
}

void ZQSegmentButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), backgroundColor);
  p.setPen(ZQUIKitStyle::white(0.9));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

ZQSegmentedView::ZQSegmentedView(QWidget* parent) : QWidget(parent) {}

QColor ZQSegmentedView::selectedColor() { return ZQUIKitStyle::colorFromHex("#FF227DFF"); }
QColor ZQSegmentedView::normalColor() { return ZQUIKitStyle::darkGray(); }

ZQSegmentedView::Layout ZQSegmentedView::layout(const QStringList& titles, const QSizeF& size) {
  Layout out;
  if (titles.isEmpty()) return out;
  const double w = size.width() / titles.size();
  double x = 0;
  for (int i = 0; i < titles.size(); ++i) {
    const QRectF button(x, 0, w, size.height());
    out.buttons.push_back(button);
    x += w;
    if (titles[i] != titles.last()) out.separators.push_back(QRectF(button.right() - 0.5, 0, 1, size.height()));
  }
  return out;
}

void ZQSegmentedView::reload(const std::optional<QStringList>& titles) {
  btns_.clear();
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Deferred: reload may run inside a segment's own click.
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  titles_ = titles;
  if (!titles || titles->isEmpty()) return;
  const Layout geometry = layout(*titles, size());
  for (int i = 0; i < titles->size(); ++i) {
    auto* btn = new ZQSegmentButton(titles->at(i), this);
    btn->tag = i;
    if (selectedIndex && *selectedIndex == i) btn->setBackgroundColor(selectedColor());
    btn->setGeometry(zq::geometry::pixelAligned(geometry.buttons[i]));
    connect(btn, &QAbstractButton::clicked, this, [this, btn] { onBtnAction(btn); });
    btn->show();
    btns_.push_back(btn);
  }
  for (const QRectF& r : geometry.separators) {
    auto* sep = new QWidget(this);
    sep->setAutoFillBackground(true);
    QPalette pal = sep->palette();
    pal.setColor(QPalette::Window, ZQUIKitStyle::white(0.25));
    sep->setPalette(pal);
    sep->setGeometry(zq::geometry::pixelAligned(r));
    sep->show();
  }
}

void ZQSegmentedView::onBtnAction(ZQSegmentButton* sender) {
  const int i = sender->tag;
  if (selectedIndex && *selectedIndex == i) return;
  selectedIndex = i;
  for (ZQSegmentButton* b : btns_) b->setBackgroundColor(b == sender ? selectedColor() : normalColor());
  if (actionBlock) actionBlock();
}
