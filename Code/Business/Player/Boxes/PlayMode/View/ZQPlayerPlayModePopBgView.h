#pragma once
// The dimming behind the play-mode list: black at 0.4 over the popover's content area.
#include <QWidget>

class ZQPlayerPlayModePopBgView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayModePopBgView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};
