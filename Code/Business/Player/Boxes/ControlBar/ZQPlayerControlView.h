#pragma once
// The control bar of a player window: the progress bar across it and one row below with the
// time text, the interpolation and HDR toggles, stop, previous, play, next, and the volume
// button with its bar and number. It draws and reports every action to its delegate.
#include <cstdint>
#include <memory>
#include <optional>

#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewDelegate.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Slider/ZQSlider.h"
#include "Foundation/Util/Timing/Debouncer.h"

class ZQPlayerBoxManager;

class ZQPlayerControlView : public QWidget {
  Q_OBJECT
 public:
  // The mouse phase of the progress-bar action now being handled.
  enum class ProgressEvent { mouseDown = 1, mouseUp = 2, mouseDragged = 6 };

  explicit ZQPlayerControlView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  ~ZQPlayerControlView() override;

  std::weak_ptr<ZQPlayerControlViewDelegate> delegate;
  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  bool supportHDR = false;
  bool showInterpFrame = false;
  int64_t duration = 0;

  QPointer<ZQControlBarButton> stopButton;
  QPointer<ZQControlBarButton> forwardButton;
  QPointer<ZQControlBarButton> playButton;
  QPointer<ZQControlBarButton> backwardButton;
  QPointer<ZQSlider> progressBar;
  QPointer<QLabel> playbackTimeText;
  QPointer<ZQLabel> volumeText;
  QPointer<ZQSlider> volumeBar;
  QPointer<ZQButton> volumeBtn;
  QPointer<ZQButton> HDRBtn;
  QPointer<ZQButton> interpFrameBtn;

  ZQSliderCell& progressBarCell() { return progressBar->cell(); }

  void updateProgress(int64_t ms);
  void setVolume(int32_t volume);
  void volumeDidChange(const QString& text);
  virtual void updateForPreparedMedia();
  virtual void updatePauseState(bool paused);
  virtual void setExtraButtonsHidden(bool hidden, bool animated);
  void updateHDRButton();

  // The mouse phase of the progress-bar action being delivered; none outside one, or for a key.
  std::optional<ProgressEvent> currentProgressEvent() const { return currentProgressEvent_; }

  // "%@ / %@" with the clock texts of whole seconds.
  static QString timeText(int64_t ms, int64_t duration);

  // Where the controls go in a bar of a size (time and volume texts at their own sizes).
  struct Layout {
    QRectF progressBar, stop, previous, play, next, timeText, interp, HDR, volumeButton, volumeBar, volumeText;
  };
  static Layout layoutFor(const QSizeF& size, const QSizeF& timeTextSize, const QSizeF& volumeTextSize);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupControls();
  void layoutControls();
  void showVolumeButton();

  void playButtonAction();
  void stopButtonAction();
  void volumeButtonAction();
  void volumeBarAction();
  void progressBarAction();
  void HDRButtonAction();
  void interpButtonAction();
  void forwardButtonAction();
  void backwardButtonAction();

  Debouncer playButtonStateDebouncer_;
  Debouncer volumeChangeDebouncer_;
  std::optional<ProgressEvent> currentProgressEvent_;
};
