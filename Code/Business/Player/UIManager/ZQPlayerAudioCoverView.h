#pragma once
// What the picture area shows while a medium plays sound only: the window's backdrop and, when the
// medium carries one, its cover art fitted into the area and centred. It lies over the video canvas
// and lets the pointer through to it.
#include <QImage>
#include <QWidget>

class ZQPlayerAudioCoverView : public QWidget {
 public:
  explicit ZQPlayerAudioCoverView(QWidget* parent = nullptr);

  // Shows the view with this cover; a null image shows the backdrop alone.
  void showCover(const QImage& cover);
  // Hides the view and forgets the cover.
  void hideCover();
  const QImage& cover() const { return cover_; }

  // Where a cover of that size is drawn inside bounds.
  static QRectF coverRect(const QSizeF& coverSize, const QSizeF& bounds);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage cover_;
  QImage background_;
};
