#pragma once
// One slide of the panel: a value moved from where it is to a target over 0.25 s with the ease-in
// or ease-out timing, on a clock that tests can replace, with a completion after the last step.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class ZQPlayerRightSideSlide : public QObject {
  Q_OBJECT
 public:
  enum class Timing { EaseIn, EaseOut };
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Apply = std::function<void(double value)>;

  // Starts at once; `apply` gets every intermediate value and finally `to`, then `completion` runs
  // and the slide deletes itself.
  ZQPlayerRightSideSlide(QObject* parent, double from, double to, Timing timing, std::chrono::milliseconds duration,
                         Apply apply, std::function<void()> completion);
  ~ZQPlayerRightSideSlide() override;

  // Moves to the value the clock asks for; at or past the end it finishes.
  void step();
  // Jumps to the target and completes.
  void finish();
  // Stops where it is and completes: another change of the same value took over.
  void interrupt();
  bool isDone() const { return done_; }

  // The eased fraction of the way for the fraction t of the time (cubic Bézier timing curves).
  static double eased(Timing timing, double t);

  // Tests drive every slide from one clock; null returns to the steady clock.
  static void setClock(Clock clock);
  static std::chrono::steady_clock::time_point now();
  // The slides still moving, oldest first (main thread).
  static std::vector<ZQPlayerRightSideSlide*> running();
  static void stepAll();
  static void finishAll();

 private:
  void complete();

  double from_;
  double to_;
  Timing timing_;
  std::chrono::milliseconds duration_;
  std::chrono::steady_clock::time_point start_;
  Apply apply_;
  std::function<void()> completion_;
  QTimer timer_;
  bool done_ = false;
};
