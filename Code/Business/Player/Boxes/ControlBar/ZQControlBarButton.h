#pragma once
// The picture buttons of the control bar: a normal and an alternate image. A momentary button
// shows the alternate image while pressed; a toggle button flips its state on each click and
// shows the alternate image while on.
#include <QAbstractButton>
#include <QImage>

class ZQControlBarButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Type { momentaryChange, toggle };
  static constexpr int kStateOff = 0;
  static constexpr int kStateOn = 1;

  explicit ZQControlBarButton(QWidget* parent = nullptr);

  void setImages(const QImage& normal, const QImage& alternate);
  Type buttonType() const { return type_; }
  void setButtonType(Type type) { type_ = type; }
  int state() const { return state_; }
  void setState(int state);
  // The image drawn now.
  const QImage& shownImage() const;

  QSize sizeHint() const override { return {24, 24}; }

 signals:
  // After a click has been applied to the state.
  void action(ZQControlBarButton* sender);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage normal_;
  QImage alternate_;
  Type type_ = Type::momentaryChange;
  int state_ = kStateOff;
};
