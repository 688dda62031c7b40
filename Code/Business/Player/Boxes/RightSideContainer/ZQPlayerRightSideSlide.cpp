// Slides of the right-side panel, stepped by a timer on a replaceable clock.
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>

namespace {

ZQPlayerRightSideSlide::Clock& clockSlot() {
  static ZQPlayerRightSideSlide::Clock clock;
  return clock;
}

std::vector<ZQPlayerRightSideSlide*>& runningSlides() {
  static std::vector<ZQPlayerRightSideSlide*> slides;
  return slides;
}

QEasingCurve timingCurve(ZQPlayerRightSideSlide::Timing timing) {
  // The usual ease-in (0.42, 0, 1, 1) and ease-out (0, 0, 0.58, 1) control points.
  QEasingCurve curve(QEasingCurve::BezierSpline);
  if (timing == ZQPlayerRightSideSlide::Timing::EaseIn) {
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
  } else {
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  }
  return curve;
}

}  // namespace

ZQPlayerRightSideSlide::ZQPlayerRightSideSlide(QObject* parent, double from, double to, Timing timing,
                                               std::chrono::milliseconds duration, Apply apply,
                                               std::function<void()> completion)
    : QObject(parent),
      from_(from),
      to_(to),
      timing_(timing),
      duration_(duration),
      start_(now()),
      apply_(std::move(apply)),
      completion_(std::move(completion)) {
  runningSlides().push_back(this);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, &ZQPlayerRightSideSlide::step);
  timer_.start();
}

ZQPlayerRightSideSlide::~ZQPlayerRightSideSlide() {
  auto& all = runningSlides();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

double ZQPlayerRightSideSlide::eased(Timing timing, double t) {
  return timingCurve(timing).valueForProgress(std::clamp(t, 0.0, 1.0));
}

void ZQPlayerRightSideSlide::setClock(Clock clock) { clockSlot() = std::move(clock); }

std::chrono::steady_clock::time_point ZQPlayerRightSideSlide::now() {
  return clockSlot() ? clockSlot()() : std::chrono::steady_clock::now();
}

std::vector<ZQPlayerRightSideSlide*> ZQPlayerRightSideSlide::running() { return runningSlides(); }

void ZQPlayerRightSideSlide::stepAll() {
  for (auto* slide : running()) {
    // A completion may end other slides; only those still listed are stepped.
    const auto& all = runningSlides();
    if (std::find(all.begin(), all.end(), slide) != all.end()) slide->step();
  }
}

void ZQPlayerRightSideSlide::finishAll() {
  while (!runningSlides().empty()) runningSlides().front()->finish();
}

void ZQPlayerRightSideSlide::step() {
  if (done_) return;
  const double elapsed = std::chrono::duration<double, std::milli>(now() - start_).count();
  const double t = duration_.count() > 0 ? elapsed / static_cast<double>(duration_.count()) : 1.0;
  if (t >= 1.0) {
    finish();
    return;
  }
  if (apply_) apply_(from_ + (to_ - from_) * eased(timing_, t));
}

void ZQPlayerRightSideSlide::finish() {
  if (done_) return;
  if (apply_) apply_(to_);
  complete();
}

void ZQPlayerRightSideSlide::interrupt() {
  if (done_) return;
  complete();
}

void ZQPlayerRightSideSlide::complete() {
  done_ = true;
  timer_.stop();
  auto& all = runningSlides();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  auto completion = std::move(completion_);
  completion_ = nullptr;
  apply_ = nullptr;
  deleteLater();
  if (completion) completion();
}
