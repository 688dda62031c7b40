#pragma once
// The flat horizontal slider of the progress bar and the settings panels. Its action is sent
// at the press, at every drag step and at the release; while handling it a caller can tell a
// plain click (hasDragged false, fixValue present) from a drag.
#include <QEvent>
#include <QSlider>
#include <optional>

#include "Foundation/UIKit/Slider/ZQSliderCell.h"

class ZQSlider : public QSlider {
  Q_OBJECT
 public:
  explicit ZQSlider(QWidget* parent = nullptr);

  ZQSliderCell& cell() { return cell_; }
  const ZQSliderCell& cell() const { return cell_; }

  bool hasDragged = false;
  std::optional<double> fixValue;

  double doubleValue() const { return value(); }
  // Whether the knob is held (the cell's highlighted state).
  bool isHighlighted() const { return isSliderDown(); }

 signals:
  void action(ZQSlider* sender);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  // Sends the action, then records the press by the kind of event that caused it.
  void sendAction(QEvent::Type cause);
  void moveTo(double x);

  ZQSliderCell cell_;
  bool tracking_ = false;
};
