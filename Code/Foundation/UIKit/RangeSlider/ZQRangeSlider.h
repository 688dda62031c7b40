#pragma once
// A horizontal control with two knobs that select a part of a range (the clip capture's start
// and end). It reports every change through the start/end/length notifications and a callback;
// the knob that moved last is drawn blue.
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "Foundation/UIKit/RangeSlider/ZQRangeSliderGeometry.h"

class ZQRangeSlider : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double start READ start NOTIFY startChanged)
  Q_PROPERTY(double end READ end NOTIFY endChanged)
  Q_PROPERTY(double length READ length NOTIFY lengthChanged)
 public:
  explicit ZQRangeSlider(QWidget* parent = nullptr);

  bool isDown = false;
  bool isStartChanged = true;
  // When false the control ignores presses.
  bool enabled = true;
  std::function<void(ZQRangeSlider*, bool)> onControlChanged;
  double minValue = 0;
  double maxValue = 1;
  double barHeight = 6;
  bool snapsToIntegers = false;
  bool inclusiveLengthForSnapTo = true;
  bool allowClicksOnBarToMoveSliders = true;

  QColor sliderColor() const { return sliderColor_; }
  void setSliderColor(const QColor& c) { sliderColor_ = c; update(); }

  SelectionRange selection() const { return selection_; }
  void setSelection(const SelectionRange& s) { selection_ = s; update(); }
  std::optional<DraggedSlider> currentSliderDragging() const { return dragging_; }

  double start() const;
  double end() const;
  double length() const;

  QRectF startKnobFrame() const;
  QRectF endKnobFrame() const;
  // Moves the knob of the current press to a point in view coordinates.
  void updateDraggedKnob(const QPointF& p);

  // Knob fills: the moved-last knob is blue, the other white.
  QColor startKnobColor() const;
  QColor endKnobColor() const;

 signals:
  void startChanged();
  void endChanged();
  void lengthChanged();

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QColor sliderColor_;
  SelectionRange selection_;
  std::optional<DraggedSlider> dragging_;
};
