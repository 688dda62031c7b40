#pragma once
// A framed composite: a square indicator area on the left for the owner's own content, a thin
// separator, and a colour well filling the rest. Owners talk to colorWell() directly.
#include <QWidget>

class ZQColorWell;

class ZQIndicatedColorWell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQIndicatedColorWell(QWidget* parent = nullptr);

  QWidget* indicateView() const { return indicateView_; }
  ZQColorWell* colorWell() const { return colorWell_; }
  QWidget* lineView() const { return lineView_; }

  // Frames of the three parts for a view of the given size: the H x H indicator, the 1-point
  // line at x = H, and the well inset one point from the top, bottom and right.
  static QRect indicateFrame(const QSize& size);
  static QRect lineFrame(const QSize& size);
  static QRect colorWellFrame(const QSize& size);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* indicateView_;
  ZQColorWell* colorWell_;
  QWidget* lineView_;
};
