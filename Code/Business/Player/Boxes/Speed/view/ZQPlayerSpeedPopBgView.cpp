// Black at alpha 0.4 over the popover.
#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedPopBgView.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The popover's own corner radius: its window is transparent outside the rounded shape.
constexpr double kCornerRadius = 8;
}  // namespace

ZQPlayerSpeedPopBgView::ZQPlayerSpeedPopBgView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQPlayerSpeedPopBgView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(path, QColor(0, 0, 0, qRound(0.4 * 255)));
}
