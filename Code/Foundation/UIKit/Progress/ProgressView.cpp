// Spinner drawing, tag lookup and the show/hide call.
#include "Foundation/UIKit/Progress/ProgressView.h"

#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Platform/Geometry/ZQAnchor.h"

namespace {
constexpr int kSpokes = 12;
}

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ProgressView::startAnimation() {
  animating_ = true;
  startTimerIfShown();
}

void ProgressView::stopAnimation() {
  animating_ = false;
  killTurnTimer();
}

void ProgressView::startTimerIfShown() {
  if (animating_ && !timer_ && isVisible()) timer_ = startTimer(1000 / kSpokes);
}

void ProgressView::killTurnTimer() {
  if (timer_) killTimer(timer_);
  timer_ = 0;
}

void ProgressView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  startTimerIfShown();
}

void ProgressView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  killTurnTimer();
}

void ProgressView::timerEvent(QTimerEvent* e) {
  if (e->timerId() != timer_) return QWidget::timerEvent(e);
  step_ = (step_ + 1) % kSpokes;
  update();
}

void ProgressView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  const double outer = side / 2, inner = side / 4.5;
  QPen pen(Qt::white, std::max(1.5, side / 14), Qt::SolidLine, Qt::RoundCap);
  for (int i = 0; i < kSpokes; ++i) {
    const int age = (step_ - i + kSpokes) % kSpokes;
    QColor c = Qt::white;
    c.setAlphaF(1.0 - 0.7 * age / kSpokes);
    pen.setColor(c);
    p.setPen(pen);
    const double a = 2 * M_PI * i / kSpokes;
    p.drawLine(QPointF(qSin(a) * inner, -qCos(a) * inner), QPointF(qSin(a) * (outer - 1), -qCos(a) * (outer - 1)));
  }
}

namespace ZQProgress {

namespace {
bool carries(QWidget* w, qint64 tag) {
  if (auto* pv = qobject_cast<ProgressView*>(w)) return pv->tag() == tag;
  const QVariant v = w->property("zqTag");
  return v.isValid() && v.toLongLong() == tag;
}

QWidget* search(QWidget* w, qint64 tag) {
  if (carries(w, tag)) return w;
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (QWidget* found = search(child, tag)) return found;
  return nullptr;
}
}  // namespace

QWidget* viewWithTag(QWidget* root, qint64 tag) { return root ? search(root, tag) : nullptr; }

void showProgress(QWidget* host, bool show, qint64 tag, double size) {
  QWidget* found = viewWithTag(host, tag);
  auto* indicator = qobject_cast<ProgressView*>(found);
  if (!show) {
    if (indicator) {
      indicator->stopAnimation();
      indicator->hide();
      indicator->setParent(nullptr);
      indicator->deleteLater();
    }
    return;
  }
  if (indicator) return;  // already shown
  auto* view = new ProgressView(host);
  view->setTag(tag);
  ZQHostFollower::follow(view, host, [size](const QRect& hostRect) {
    return zq::geometry::pixelAligned(zq::geometry::Anchors().center().size(QSizeF(size, size)).resolve(hostRect));
  });
  view->show();
  view->raise();
  view->startAnimation();
}

}  // namespace ZQProgress
