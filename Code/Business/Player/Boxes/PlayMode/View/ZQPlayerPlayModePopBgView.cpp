// The play-mode popover's dimming.
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModePopBgView.h"

#include <QPainter>

ZQPlayerPlayModePopBgView::ZQPlayerPlayModePopBgView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQPlayerPlayModePopBgView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.4));
}
