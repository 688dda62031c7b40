#pragma once
// Explicit geometry of the panel's widgets in place of constraints: a content view's four
// constraints (with the right one that slides) and the edge buttons' rules over other widgets.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideSlide.h"

// A widget's rectangle in the coordinates of `reference` (both in one window).
QRectF ZQPlayerRightSideRectIn(const QWidget* widget, const QWidget* reference);

// A content view in the flip layer: top to 60 above the bottom, `width` wide, its right edge
// `constant` outside the layer's right edge. Belongs to the view; follows the layer's resizes.
class ZQPlayerRightSideConstraint : public QObject {
  Q_OBJECT
 public:
  ZQPlayerRightSideConstraint(QWidget* view, QWidget* flipLayer, double width, double constant);

  double constant() const { return constant_; }
  // A plain assignment ends a running slide of this constraint first (its completion runs).
  void setConstant(double constant);
  double width() const { return width_; }
  void setWidth(double width);
  // Slides the constant from where it is; a later slide or assignment takes over.
  void animateConstant(double to, ZQPlayerRightSideSlide::Timing timing, std::function<void()> completion);
  // Completes a running slide where it stands (the constraint is about to be replaced).
  void interruptSlide();
  ZQPlayerRightSideSlide* slide() const { return slide_; }

  QWidget* view() const { return view_; }
  void apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setConstantValue(double constant);

  QPointer<QWidget> view_;
  QPointer<QWidget> flipLayer_;
  double width_;
  double constant_;
  QPointer<ZQPlayerRightSideSlide> slide_;
};

// A button placed by a rule; the rule runs again when a watched widget moves or resizes.
class ZQPlayerRightSideButtonLayout : public QObject {
  Q_OBJECT
 public:
  using Rule = std::function<QRectF()>;
  // Replaces the button's earlier layout and applies the rule at once.
  static void install(QWidget* button, Rule rule, const std::vector<QWidget*>& watched);
  void apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZQPlayerRightSideButtonLayout(QWidget* button, Rule rule);

  QPointer<QWidget> button_;
  Rule rule_;
};
