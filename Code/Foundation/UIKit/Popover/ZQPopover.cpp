// Popover placement and its dark, rounded look.
#include "Foundation/UIKit/Popover/ZQPopover.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kMargin = 6;
}

ZQPopover::ZQPopover(QWidget* content, Qt::WindowFlags flags) : QWidget(nullptr, flags), content_(content) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  if (content) layout->addWidget(content);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  pal.setColor(QPalette::Text, Qt::white);
  setPalette(pal);
}

ZQPopover* ZQPopover::createWithController(QWidget* content) {
  return new ZQPopover(content, Qt::Popup | Qt::FramelessWindowHint);
}

ZQPopover* ZQPopover::createHoverWithController(QWidget* content) {
  // Not a popup: a popup grabs the pointer, so the view under it would see the pointer leave and close it.
  auto* popover = new ZQPopover(content, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                             Qt::WindowDoesNotAcceptFocus);
  popover->setAttribute(Qt::WA_ShowWithoutActivating);
  return popover;
}

QRect ZQPopover::frameFor(const QRect& anchor, const QSize& size, ZQRectEdge edge, const QRect& screen) {
  QPoint origin;
  const int cx = anchor.x() + (anchor.width() - size.width()) / 2;
  const int cy = anchor.y() + (anchor.height() - size.height()) / 2;
  switch (edge) {
    case ZQRectEdge::minX: origin = QPoint(anchor.left() - kGap - size.width(), cy); break;
    case ZQRectEdge::maxX: origin = QPoint(anchor.right() + 1 + kGap, cy); break;
    case ZQRectEdge::minY: origin = QPoint(cx, anchor.top() - kGap - size.height()); break;
    case ZQRectEdge::maxY: origin = QPoint(cx, anchor.bottom() + 1 + kGap); break;
  }
  QRect r(origin, size);
  if (screen.isValid()) {
    r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - r.height())));
  }
  return r;
}

void ZQPopover::show(QWidget* view, ZQRectEdge preferredEdge) {
  if (isVisible()) hide();
  if (!view) return;
  adjustSize();
  const QRect anchor(view->mapToGlobal(QPoint(0, 0)), view->size());
  QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
  setGeometry(frameFor(anchor, sizeHint(), preferredEdge, screen ? screen->availableGeometry() : QRect()));
  QWidget::show();
}

void ZQPopover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, QColor(0x2A, 0x2A, 0x2C, 0xF2));
  p.strokePath(path, QPen(QColor(255, 255, 255, 40), 1));
}
