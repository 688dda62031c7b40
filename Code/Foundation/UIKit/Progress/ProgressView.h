#pragma once
// The spinning progress indicator placed in the middle of a view and found again by its tag,
// so that the same call shows and hides it.
#include <QWidget>

class ProgressView : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kDefaultTag = 3000000111;
  static constexpr qint64 kLargeTag = 1000111;

  explicit ProgressView(QWidget* parent = nullptr);

  qint64 tag() const { return vTag_; }
  void setTag(qint64 tag) { vTag_ = tag; }

  // Started, the spokes turn whenever the indicator is on screen; hidden (itself or through a
  // parent) its timer stops, so that nothing repaints what nobody sees.
  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return animating_; }
  bool isTurning() const { return timer_ != 0; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void timerEvent(QTimerEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void startTimerIfShown();
  void killTurnTimer();

  qint64 vTag_ = kDefaultTag;
  bool animating_ = false;
  int timer_ = 0;
  int step_ = 0;
};

namespace ZQProgress {
// The receiver itself or its first descendant (depth first) carrying the tag. A widget carries
// a tag as a ProgressView or through the "zqTag" property.
QWidget* viewWithTag(QWidget* root, qint64 tag);
// Shows (once per tag) or hides a spinning indicator of the given side in the middle of host.
void showProgress(QWidget* host, bool show, qint64 tag = ProgressView::kDefaultTag, double size = 32);
}  // namespace ZQProgress
