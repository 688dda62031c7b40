#pragma once
// A popover in the application's dark style around a content widget. It closes by itself when
// the user clicks outside it; showing it again at a view closes it first.
#include <QWidget>

// Edges of a view in its own top-left coordinates: minY is the top edge, maxY the bottom.
enum class ZQRectEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

class ZQPopover : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGap = 4;

  // A new popover holding the content (it takes ownership of it).
  static ZQPopover* createWithController(QWidget* content);
  // A popover that shows while the pointer rests on a view: it takes neither the pointer nor the
  // keyboard, so the view keeps both; its owner closes it when the pointer leaves.
  static ZQPopover* createHoverWithController(QWidget* content);

  QWidget* contentViewController() const { return content_; }
  bool isShown() const { return isVisible(); }

  void show(QWidget* view, ZQRectEdge preferredEdge);

  // Where a popover of a size goes next to an anchor rectangle (global coordinates), moved
  // back inside the screen when it would leave it.
  static QRect frameFor(const QRect& anchor, const QSize& size, ZQRectEdge edge, const QRect& screen);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ZQPopover(QWidget* content, Qt::WindowFlags flags);
  QWidget* content_;
};
