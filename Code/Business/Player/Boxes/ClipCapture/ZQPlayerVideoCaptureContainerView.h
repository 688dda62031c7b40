#pragma once
// The clip panel over the video: a two-knob range over the medium with the start and end times
// above the knobs, the marked length, buttons that move the last-moved knob by one second, and
// save and cancel. Saving has no clip operation behind it yet.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/RangeSlider/ZQRangeSlider.h"

class ZQPlayerVideoCaptureContainerView : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kLengthPrefix = "截屏时长 ";
  static constexpr const char* kFineTuneText = "微调1.0s";
  static constexpr const char* kSaveText = "保存";
  static constexpr const char* kCancelText = "取消";
  static constexpr int64_t kStepMs = 1000;

  explicit ZQPlayerVideoCaptureContainerView(QWidget* parent = nullptr);

  void setupSubviews();
  void updateSelectionTexts();
  void refreshTexts();

  void onLeftClick();
  void onRightClick();
  void onSaveClick() {}
  void onCancelClick();

  // The selection after moving one knob a step back or forward: never below 0 or above the
  // length, never past the other knob, and unchanged for a medium of no length.
  static SelectionRange fineTuned(const SelectionRange& selection, bool startKnob, bool forward, int64_t duration,
                                  double minValue, double maxValue);

  ZQRangeSlider* slider() const { return slider_; }
  QLabel* startTime() const { return startTime_; }
  QLabel* endTime() const { return endTime_; }
  QLabel* captureTime() const { return captureTime_; }
  ZQButton* leftButton() const { return leftButton_; }
  ZQButton* rightButton() const { return rightButton_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  int64_t duration = 0;
  bool isLeftFouce = true;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fineTune(bool forward);
  void layoutSubviews();
  QString lengthText() const;

  QPointer<ZQRangeSlider> slider_;
  QPointer<QLabel> startTime_;
  QPointer<QLabel> endTime_;
  QPointer<QLabel> captureTime_;
  QPointer<ZQButton> leftButton_;
  QPointer<QLabel> fineTuneLabel_;
  QPointer<ZQButton> rightButton_;
  QPointer<QPushButton> saveButton_;
  QPointer<QPushButton> cancelButton_;
};
