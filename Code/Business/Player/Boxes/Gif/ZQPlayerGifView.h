#pragma once
// The control shown over the video while a GIF records: a stop button and the countdown of the
// seconds left. The recording ends once, by the button, by the end of the countdown or by a stop
// of playback: the engines stop recording first, then the delegate hears of it.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "Foundation/UIKit/Button/ZQButton.h"

class ZQPlayerBoxManager;

class ZQPlayerGifViewDelegate {
 public:
  virtual ~ZQPlayerGifViewDelegate() = default;
  virtual void gifViewDidFinishRecording() = 0;
};

class ZQPlayerGifView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 48;
  static constexpr int kBottomOffset = 86;
  static constexpr int kTickMs = 1000;

  explicit ZQPlayerGifView(QWidget* parent = nullptr);
  ~ZQPlayerGifView() override;

  void setupSubviews();
  // Restarts the countdown from the setting.
  void startCountdown();
  // One second of the countdown: counts down, or ends the recording once nothing is left.
  void tick();
  // Ends the recording (the button's action); nothing once it has ended.
  void stopButtonAction();

  // The countdown length from "gifTime".
  static int64_t gifTime();
  // The width the control takes for its stop title.
  static int preferredWidth();

  std::weak_ptr<ZQPlayerGifViewDelegate> delegate;
  std::weak_ptr<ZQPlayerBoxManager> boxManager;

  QPushButton* stopButton() const { return stopButton_; }
  QLabel* timeLabel() const { return time_; }
  QTimer* timer() const { return timer_; }
  int64_t counter() const { return counter_; }
  bool hasFinished() const { return finished_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutSubviews();

  QPointer<QPushButton> stopButton_;
  QPointer<ZQButton> indicator_;
  QPointer<QLabel> time_;
  QPointer<QTimer> timer_;
  int64_t counter_ = 0;
  bool finished_ = false;
};
