#pragma once
// The application's image view: the image scaled down proportionally to fit and centred,
// never scaled up. ZQAspectFillImageImageView fills its whole area instead, cutting the excess.
#include <QImage>
#include <QWidget>

class ZQImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQImageView(QWidget* parent = nullptr);

  QImage image() const { return image_; }
  virtual void setImage(const QImage& image);

  // Where an image of a size is drawn inside bounds (proportionally down, centred).
  static QRectF fitRect(const QSizeF& imageSize, const QRectF& bounds);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

  QImage image_;
};

class ZQAspectFillImageImageView : public ZQImageView {
  Q_OBJECT
 public:
  using ZQImageView::ZQImageView;

  // The part of the image that is shown when it fills bounds with its aspect ratio kept.
  static QRectF fillSourceRect(const QSizeF& imageSize, const QSizeF& bounds);

 protected:
  void paintEvent(QPaintEvent*) override;
};
