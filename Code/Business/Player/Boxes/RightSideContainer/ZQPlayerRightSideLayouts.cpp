// Geometry of the right-side panel's content views and edge buttons.
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideLayouts.h"

#include <QEvent>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"
#include "Platform/Geometry/ZQAnchor.h"

QRectF ZQPlayerRightSideRectIn(const QWidget* widget, const QWidget* reference) {
  if (!widget || !reference) return {};
  if (widget->parentWidget() == reference) return QRectF(widget->geometry());
  const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0)) - reference->mapTo(reference->window(), QPoint(0, 0));
  return QRectF(QRect(origin, widget->size()));
}

ZQPlayerRightSideConstraint::ZQPlayerRightSideConstraint(QWidget* view, QWidget* flipLayer, double width,
                                                         double constant)
    : QObject(view), view_(view), flipLayer_(flipLayer), width_(width), constant_(constant) {
  if (flipLayer) flipLayer->installEventFilter(this);
  apply();
}

void ZQPlayerRightSideConstraint::setConstant(double constant) {
  interruptSlide();
  setConstantValue(constant);
}

void ZQPlayerRightSideConstraint::setConstantValue(double constant) {
  constant_ = constant;
  apply();
}

void ZQPlayerRightSideConstraint::setWidth(double width) {
  width_ = width;
  apply();
}

void ZQPlayerRightSideConstraint::animateConstant(double to, ZQPlayerRightSideSlide::Timing timing,
                                                  std::function<void()> completion) {
  interruptSlide();
  QPointer<ZQPlayerRightSideConstraint> self(this);
  slide_ = new ZQPlayerRightSideSlide(
      this, constant_, to, timing, ZQPlayerRightSideRules::kSlideDuration,
      [self](double value) {
        if (self) self->setConstantValue(value);
      },
      std::move(completion));
}

void ZQPlayerRightSideConstraint::interruptSlide() {
  if (auto* running = slide_.data()) {
    slide_ = nullptr;
    running->interrupt();
  }
}

void ZQPlayerRightSideConstraint::apply() {
  if (!view_ || !flipLayer_) return;
  const QRectF rect = ZQPlayerRightSideRules::contentViewRect(QRectF(flipLayer_->rect()), width_, constant_);
  view_->setGeometry(zq::geometry::pixelAligned(rect));
}

bool ZQPlayerRightSideConstraint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == flipLayer_ && event->type() == QEvent::Resize) apply();
  return false;
}

ZQPlayerRightSideButtonLayout::ZQPlayerRightSideButtonLayout(QWidget* button, Rule rule)
    : QObject(button), button_(button), rule_(std::move(rule)) {}

void ZQPlayerRightSideButtonLayout::install(QWidget* button, Rule rule, const std::vector<QWidget*>& watched) {
  if (!button) return;
  for (auto* earlier : button->findChildren<ZQPlayerRightSideButtonLayout*>(QString(), Qt::FindDirectChildrenOnly)) {
    delete earlier;
  }
  auto* layout = new ZQPlayerRightSideButtonLayout(button, std::move(rule));
  for (auto* w : watched) {
    if (w) w->installEventFilter(layout);
  }
  layout->apply();
}

void ZQPlayerRightSideButtonLayout::apply() {
  if (button_ && rule_) button_->setGeometry(zq::geometry::pixelAligned(rule_()));
}

bool ZQPlayerRightSideButtonLayout::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) apply();
  return false;
}
