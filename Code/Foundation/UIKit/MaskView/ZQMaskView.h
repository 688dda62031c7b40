#pragma once
// A transparent view that, when clicked with either button, runs its tap action and removes itself.
#include <QWidget>
#include <functional>

class ZQMaskView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQMaskView(QWidget* parent = nullptr);

  std::function<void()> tapAction;

 protected:
  void mousePressEvent(QMouseEvent*) override;
};
