// State colours and images, the gated action and the two ways of drawing.
#include "Foundation/UIKit/Button/ZQButton.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QtMath>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQButton::ZQButton(QWidget* parent) : QPushButton(parent), cell_(std::make_unique<ZQButtonCell>()) {
  setTitle(QString());
  setFlat(true);
  setFont(ZQUIKitStyle::systemFont(12));
  cell_->font = font();
  setFocusPolicy(Qt::NoFocus);
}

ZQButton::~ZQButton() = default;

QColor ZQButton::titleColor(const std::map<int, QColor>& colors, int state) {
  if (auto it = colors.find(state); it != colors.end()) return it->second;
  if (colors.size() == 1) {
    if (auto on = colors.find(kStateOn); on != colors.end()) return on->second;
  }
  return QColor(Qt::white);
}

QColor ZQButton::currentTitleColor() const { return titleColor(colorDic_, state_); }

QImage ZQButton::currentImage() const {
  auto it = imageDic_.find(state_);
  return it == imageDic_.end() ? QImage() : it->second;
}

void ZQButton::setColor(const QColor& color, int state) {
  switch (state) {
    case kStateOff:
    case kStateOn:
      colorDic_[state] = color;
      update();
      break;
    case kCellNormalText:
      cell_->normalTextColor = color;
      installCell();
      break;
    case kCellHighlightedText:
      cell_->highlightedTextColor = color;
      installCell();
      break;
    default:
      break;  // unknown states are dropped
  }
}

void ZQButton::setImage(const QImage& image, int state) {
  imageDic_[state] = image;
  updateGeometry();
  update();
}

void ZQButton::addTarget(QObject* target, Action action) {
  target_ = target;
  action_ = std::move(action);
  if (target && !innerConnected_) {
    connect(this, &QAbstractButton::clicked, this, &ZQButton::innerAction);
    innerConnected_ = true;
  }
}

void ZQButton::innerAction() {
  if (isEnable_ && action_ && target_) action_(this);
}

void ZQButton::installCell() {
  cellInstalled_ = true;
  update();
}

void ZQButton::setCellNormalBackgroundColor(const QColor& c) { cell_->normalBackgroundColor = c; installCell(); }
void ZQButton::setCellHighlightedBackgroundColor(const QColor& c) { cell_->highlightedBackgroundColor = c; installCell(); }
void ZQButton::setCellCornerRadius(double r) { cell_->cornerRadius = r; installCell(); }

void ZQButton::setState(int state) {
  state_ = state;
  updateGeometry();
  update();
}

void ZQButton::setTitle(const QString& title) {
  QPushButton::setText(title);
  cell_->title = title;
  updateGeometry();
}

void ZQButton::setTitleAlignment(Qt::Alignment a) {
  alignment_ = a;
  cell_->alignment = a;
  update();
}

QSize ZQButton::contentSize() const {
  QFontMetricsF fm(font());
  QSizeF s(title().isEmpty() ? 0 : fm.horizontalAdvance(title()) + 8, fm.height());
  const QImage img = currentImage();
  if (!img.isNull()) {
    const QSizeF is = img.deviceIndependentSize();
    s.setWidth(s.width() + is.width());
    s.setHeight(std::max(s.height(), is.height()));
  }
  return QSize(qCeil(s.width()), qCeil(s.height()));
}

QSize ZQButton::sizeHint() const {
  const QSize c = contentSize();
  return QSize(c.width() + qCeil(2 * horizontalPadding), c.height() + qCeil(2 * verticalPadding));
}

bool ZQButton::isTruncated() const {
  if (title().isEmpty()) return false;
  const QFontMetricsF metrics(font());
  // The cell draws the title across the whole width; the plain drawing inside the image paddings.
  const qreal room = cellInstalled_ ? width() : width() - 2 * horizontalImagePadding;
  return metrics.horizontalAdvance(title()) > room + 0.5;
}

bool ZQButton::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    if (isTruncated()) QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), title(), this);
    else QToolTip::hideText();
    return true;
  }
  return QPushButton::event(e);
}

void ZQButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF bounds = rect();
  if (cellInstalled_) {
    cell_->font = font();
    cell_->draw(p, bounds, isDown());
    return;
  }
  // Image and title are drawn inside the bounds inset by the image paddings.
  const QRectF inner = bounds.adjusted(horizontalImagePadding, verticalImagePadding, -horizontalImagePadding,
                                       -verticalImagePadding);
  const QImage img = currentImage();
  if (!img.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(inner, img);  // both axes scaled independently
  }
  if (!title().isEmpty()) {
    p.setFont(font());
    p.setPen(currentTitleColor());
    const QString shown = QFontMetricsF(font()).elidedText(title(), Qt::ElideRight, inner.width());
    p.drawText(inner, int((alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
  }
}
