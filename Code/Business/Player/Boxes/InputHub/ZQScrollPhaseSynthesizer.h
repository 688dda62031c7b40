#pragma once
// Finger scrolling without gesture phases (X11 reports touchpad scrolling as bare wheel events):
// the first event of a burst goes on as began, the following ones as changed, and once the
// burst has been quiet for a moment an ended event with no movement closes it. Events that
// carry phases, and plain wheel turns, go on as they are.
#include <functional>
#include <memory>

#include <QPointF>
#include <QPointer>
#include <QPointingDevice>
#include <QWheelEvent>

// The one-shot clock that closes a burst; tests fire it by hand.
class ZQScrollEndTimer {
 public:
  virtual ~ZQScrollEndTimer() = default;
  // (Re)starts the countdown; a running one is replaced.
  virtual void start(std::function<void()> fire) = 0;
  virtual void stop() = 0;
};

// A single-shot QTimer on the main thread.
std::unique_ptr<ZQScrollEndTimer> makeScrollEndTimer(int quietMs);

class ZQScrollPhaseSynthesizer {
 public:
  using Sink = std::function<void(QWheelEvent& event)>;

  // How long a burst may pause before it counts as ended.
  static constexpr int kQuietMs = 200;

  explicit ZQScrollPhaseSynthesizer(Sink sink);
  ~ZQScrollPhaseSynthesizer();
  ZQScrollPhaseSynthesizer(const ZQScrollPhaseSynthesizer&) = delete;
  ZQScrollPhaseSynthesizer& operator=(const ZQScrollPhaseSynthesizer&) = delete;

  void setTimer(std::unique_ptr<ZQScrollEndTimer> timer);

  // Hands the event, or its phased copy, to the sink; may first close an open burst.
  void feed(QWheelEvent& event);
  // Closes an open burst now (its ended event goes to the sink); nothing when none is open.
  void finishBurst();
  bool isBurstOpen() const { return open_; }

  // A phase-less event that fingers made: it has a pixel delta, or its device is a touchpad.
  // A mouse wheel (even a high-resolution one) has neither.
  static bool isPhaselessFingerScroll(const QWheelEvent& event);

 private:
  Sink sink_;
  std::unique_ptr<ZQScrollEndTimer> timer_;
  bool open_ = false;
  // What the ended event is made from: the burst's last event.
  QPointF lastPosition_;
  QPointF lastGlobalPosition_;
  Qt::MouseButtons lastButtons_;
  Qt::KeyboardModifiers lastModifiers_;
  bool lastInverted_ = false;
  Qt::MouseEventSource lastSource_ = Qt::MouseEventNotSynthesized;
  QPointer<const QPointingDevice> lastDevice_;
  quint64 lastTimestamp_ = 0;
};
