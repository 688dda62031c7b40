#pragma once
// The hover thumbnail: the picture with rounded corners and the pointed time in its lower left
// corner; it takes the size of the picture it shows. Pointer events pass through it.
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class ZQPlayerSpritesView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInitialWidth = 188;
  static constexpr int kInitialHeight = 106;

  explicit ZQPlayerSpritesView(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  QImage image() const { return image_; }
  QLabel* timeStamp() const { return timeStamp_; }
  // Shows the pointed time; the label grows with its text so no digit is cut.
  void setTimeText(const QString& text);
  // The size the view takes: the picture's, or the initial one before any picture.
  QSize imageSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTimeStamp();

  QImage image_;
  QPointer<QLabel> timeStamp_;
};

// The white marker on the bar under the pointer.
class ZQPlayerSpriteDot : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 10;
  explicit ZQPlayerSpriteDot(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
