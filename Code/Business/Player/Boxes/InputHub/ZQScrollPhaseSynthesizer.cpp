// Began, changed and ended phases for finger scrolling that arrives without them.
#include "Business/Player/Boxes/InputHub/ZQScrollPhaseSynthesizer.h"

#include <QInputDevice>
#include <QPointer>
#include <QPointingDevice>
#include <QTimer>

namespace {

class QtScrollEndTimer : public ZQScrollEndTimer {
 public:
  explicit QtScrollEndTimer(int quietMs) {
    timer_.setSingleShot(true);
    timer_.setInterval(quietMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // The callback may replace or stop this timer; run a copy.
      auto fire = fire_;
      if (fire) fire();
    });
  }
  void start(std::function<void()> fire) override {
    fire_ = std::move(fire);
    timer_.start();
  }
  void stop() override {
    timer_.stop();
    fire_ = nullptr;
  }

 private:
  QTimer timer_;
  std::function<void()> fire_;
};

}  // namespace

std::unique_ptr<ZQScrollEndTimer> makeScrollEndTimer(int quietMs) { return std::make_unique<QtScrollEndTimer>(quietMs); }

ZQScrollPhaseSynthesizer::ZQScrollPhaseSynthesizer(Sink sink)
    : sink_(std::move(sink)), timer_(makeScrollEndTimer(kQuietMs)) {}

ZQScrollPhaseSynthesizer::~ZQScrollPhaseSynthesizer() {
  if (timer_) timer_->stop();
}

void ZQScrollPhaseSynthesizer::setTimer(std::unique_ptr<ZQScrollEndTimer> timer) {
  if (timer_) timer_->stop();
  timer_ = std::move(timer);
  if (open_ && timer_) timer_->start([this] { finishBurst(); });
}

bool ZQScrollPhaseSynthesizer::isPhaselessFingerScroll(const QWheelEvent& event) {
  if (event.phase() != Qt::NoScrollPhase) return false;
  if (!event.pixelDelta().isNull()) return true;
  const QPointingDevice* device = event.pointingDevice();
  if (!device) return false;
  if (device->type() == QInputDevice::DeviceType::TouchPad) return true;
  // Qt's X11 backend types every scrolling device as a mouse; the driver's name still tells.
  const QString name = device->name();
  return name.contains(QLatin1String("touchpad"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("trackpad"), Qt::CaseInsensitive);
}

void ZQScrollPhaseSynthesizer::feed(QWheelEvent& event) {
  if (!isPhaselessFingerScroll(event)) {
    // A wheel turn or a real gesture ends whatever burst was under way before it.
    finishBurst();
    sink_(event);
    return;
  }
  const Qt::ScrollPhase phase = open_ ? Qt::ScrollUpdate : Qt::ScrollBegin;
  QWheelEvent phased(event.position(), event.globalPosition(), event.pixelDelta(), event.angleDelta(), event.buttons(),
                     event.modifiers(), phase, event.inverted(), event.source(), event.pointingDevice());
  phased.setTimestamp(event.timestamp());
  open_ = true;
  lastPosition_ = event.position();
  lastGlobalPosition_ = event.globalPosition();
  lastButtons_ = event.buttons();
  lastModifiers_ = event.modifiers();
  lastInverted_ = event.inverted();
  lastSource_ = event.source();
  lastDevice_ = event.pointingDevice();
  lastTimestamp_ = event.timestamp();
  if (timer_) timer_->start([this] { finishBurst(); });
  sink_(phased);
  event.setAccepted(phased.isAccepted());
}

void ZQScrollPhaseSynthesizer::finishBurst() {
  if (!open_) return;
  open_ = false;
  if (timer_) timer_->stop();
  // The device may have been unplugged since the burst's last event.
  const QPointingDevice* device = lastDevice_ ? lastDevice_.data() : QPointingDevice::primaryPointingDevice();
  QWheelEvent ended(lastPosition_, lastGlobalPosition_, QPoint(), QPoint(), lastButtons_, lastModifiers_, Qt::ScrollEnd,
                    lastInverted_, lastSource_, device);
  ended.setTimestamp(lastTimestamp_);
  sink_(ended);
}
