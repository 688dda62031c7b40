// Picture buttons of the control bar.
#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"

#include <QPainter>

ZQControlBarButton::ZQControlBarButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (type_ == Type::toggle) setState(state_ == kStateOn ? kStateOff : kStateOn);
    emit action(this);
  });
}

void ZQControlBarButton::setImages(const QImage& normal, const QImage& alternate) {
  normal_ = normal;
  alternate_ = alternate;
  update();
}

void ZQControlBarButton::setState(int state) {
  state_ = state;
  update();
}

const QImage& ZQControlBarButton::shownImage() const {
  const bool alternate = type_ == Type::toggle ? state_ == kStateOn : isDown();
  return alternate ? alternate_ : normal_;
}

void ZQControlBarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage& image = shownImage();
  // Scaled on each axis to the button, as the bar's pictures are drawn for its square.
  if (!image.isNull()) p.drawImage(QRectF(rect()), image);
}
