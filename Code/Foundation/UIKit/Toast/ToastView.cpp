// Toast layout, drawing and its timed life.
#include "Foundation/UIKit/Toast/ToastView.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/Text/ZQTextLayout.h"
#include "Platform/Geometry/ZQAnchor.h"

ToastView::ToastView(QWidget* parent) : QWidget(parent) {
  // The layer shadow of the original design has opacity 0 and never shows, so none is drawn.
  icon();
  lbl();
  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(1);
  setGraphicsEffect(opacity_);
}

ZQImageView* ToastView::icon() {
  if (!icon_) icon_ = new ZQImageView(this);
  return icon_;
}

ZQLabel* ToastView::lbl() {
  if (!lbl_) {
    lbl_ = new ZQLabel(this);
    lbl_->setTextColor(Qt::white);
    lbl_->setFont(ZQUIKitStyle::systemFont(12));
    lbl_->setAlignment(Qt::AlignLeft);
  }
  return lbl_;
}

ToastView::Layout ToastView::layoutFor(const QSizeF& labelSize, const std::optional<QSizeF>& iconSize, double height) {
  namespace g = zq::geometry;
  Layout out;
  double x = kInset;
  if (iconSize) {
    out.icon = g::Anchors().left(kInset).centerY().size(*iconSize).resolve(QRectF(0, 0, 0, height));
    x = out.icon->right() + kIconGap;
  }
  const double width = x + labelSize.width() + kInset;
  out.size = QSizeF(width, height);
  out.label = g::Anchors().left(x).right(kInset).centerY().height(labelSize.height()).resolve(QRectF(QPointF(), out.size));
  return out;
}

void ToastView::configure(const QString& message, const QImage& image) {
  if (!image.isNull()) {
    icon_->setImage(image);
    hasIcon_ = true;
  }
  lbl_->setText(message);
  applyLayout();
}

QSize ToastView::sizeHint() const {
  const QSizeF labelSize = lbl_->sizeHint();
  const std::optional<QSizeF> iconSize =
      hasIcon_ ? std::optional<QSizeF>(icon_->image().deviceIndependentSize()) : std::nullopt;
  const QSizeF s = layoutFor(labelSize, iconSize).size;
  return QSize(qCeil(s.width()), qCeil(s.height()));
}

void ToastView::applyLayout() {
  const QSizeF labelSize = lbl_->sizeHint();
  const std::optional<QSizeF> iconSize =
      hasIcon_ ? std::optional<QSizeF>(icon_->image().deviceIndependentSize()) : std::nullopt;
  const Layout l = layoutFor(labelSize, iconSize, height() > 0 ? height() : kHeight);
  if (l.icon) icon_->setGeometry(zq::geometry::pixelAligned(*l.icon));
  icon_->setVisible(hasIcon_);
  lbl_->setGeometry(zq::geometry::pixelAligned(l.label));
}

void ToastView::resizeEvent(QResizeEvent*) { applyLayout(); }

void ToastView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 5, 5);
  p.fillPath(path, ZQUIKitStyle::black(0.8));
}

namespace ZQToast {

QPointer<ToastView> showToast(QWidget* host, const QString& message, const QImage& image, double duration,
                              ZQToastClock& clock) {
  auto* toast = new ToastView(host);
  toast->configure(message, image);
  ZQHostFollower::follow(toast, host, [toast](const QRect& hostRect) {
    const QSize s = toast->sizeHint();
    return zq::geometry::pixelAligned(zq::geometry::Anchors().center().size(s).resolve(hostRect));
  });
  toast->opacityEffect()->setOpacity(0);
  toast->show();
  toast->raise();

  const auto fade = std::chrono::milliseconds(static_cast<long long>(ToastView::kFade * 1000));
  clock.fade(toast->opacityEffect(), 1, fade, QEasingCurve::InQuad, nullptr);
  // The pending work holds the toast weakly: a toast removed meanwhile is left alone.
  QPointer<ToastView> weak(toast);
  ZQToastClock* c = &clock;
  clock.after(std::chrono::milliseconds(static_cast<long long>(duration * 1000)), [weak, c, fade] {
    if (!weak) return;
    c->fade(weak->opacityEffect(), 0, fade, QEasingCurve::OutQuad, [weak] {
      if (!weak) return;
      weak->hide();
      weak->setParent(nullptr);
      weak->deleteLater();
    });
  });
  return weak;
}

}  // namespace ZQToast
