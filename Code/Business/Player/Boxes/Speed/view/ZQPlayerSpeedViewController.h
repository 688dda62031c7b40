#pragma once
// The content of the speed popover and the speed logic of one player window: the current speed,
// the vertical slider with its scale, the step of the keys and the wheel, the snapping to preset
// speeds, the rounding to two decimals and the hand-over of a speed to every engine of the window.
#include <QPointer>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "Business/Player/Boxes/Speed/ZQPlayerSpeedDelegate.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"

class QWidget;
class ZQPlayerBoxManager;
class ZQPlayerSpeedPopoverWatcher;

class ZQPlayerSpeedViewController : public ZQViewController {
 public:
  static constexpr const char* kDefaultMultipleSizeKey = "defaultMultipleSizeKey";
  static constexpr const char* kMultipleSizeRangeKey = "multipleSizeRangeKey";
  static constexpr const char* kVideoSpeedTypeKey = "videoSpeedTypeKey";
  static constexpr float kMinSpeed = 0.1f;
  static constexpr float kMaxSpeed = 6.0f;
  static constexpr float kDefaultStep = 0.01f;
  static constexpr int kSliderMaximum = 600;
  static constexpr int kMarkCount = 25;
  static const std::array<float, 19> kPresetSpeeds;

  ZQPlayerSpeedViewController();
  ~ZQPlayerSpeedViewController() override;
  std::string className() const override { return "ZQPlayerSpeedViewController"; }

  float currentSpeed() const { return currentSpeed_; }
  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::weak_ptr<ZQPlayerSpeedDelegate> delegate;
  QSlider* speedSlider() const { return speedSlider_; }
  const std::vector<QPointer<QWidget>>& speedMarks() const { return speedMarks_; }
  const QStringList& kSpeedItemList() const { return kSpeedItemList_; }

  // One step of "multipleSizeRangeKey" up or down, kept within 0.1...6.0.
  void stepSpeed(bool up);
  // Rounds to two decimals, shows it on the button, sets every engine of the window, tells the
  // window's listeners and moves the knob. No limit is applied here.
  void applySpeed(float speed);
  // The slider's value as the user set it: the speed it stands for becomes the stored default.
  void speedSliderChanged(int value);
  void updateSlider();

  // The popover whose showing and closing this controller hears (its delegate), and the end of it.
  void watchPopover(QWidget* popover);
  void unwatchPopover(QWidget* popover);

  // ZQViewController
  void viewDidLoad() override;
  void viewWillAppear() override;
  void popoverDidShow();
  void popoverDidClose();

  // The shortest decimal text of a float with at least one decimal: 1.0, 1.25, 0.1.
  static QString shortestText(float value);
  // The stored default speed: "defaultMultipleSizeKey" / 10 within 0.1...6.0; 0 (or an unusable value) is 1.0.
  static float storedDefaultSpeed();
  // The speed a slider value stands for, before any snapping.
  static float speedForSliderValue(int value);
  static int sliderValueForSpeed(float speed);
  static float nearestPreset(float speed);
  // The step of the keys and the wheel: 0.01 unless the key holds a positive number.
  static float speedStep();

 private:
  void setupSlider();
  void setupMarks();
  void setupLabels();
  // A press on the slider's track moves the knob there; a click on a scale label moves it to the label's speed.
  void sliderPressedAt(QSlider& slider, const QPoint& at);
  void labelClicked(int sliderValue);
  // The wheel over the popover belongs to the window, which it would never reach past the popup.
  void forwardWheel(QEvent* event);
  friend class ZQPlayerSpeedPopoverWatcher;

  float currentSpeed_ = 1.0f;
  QPointer<QSlider> speedSlider_;
  std::vector<QPointer<QWidget>> speedMarks_;
  QStringList kSpeedItemList_;
  std::unique_ptr<ZQPlayerSpeedPopoverWatcher> watcher_;
};
