#pragma once
// Darkens the speed popover behind the controller's view.
#include <QWidget>

class ZQPlayerSpeedPopBgView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerSpeedPopBgView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};
