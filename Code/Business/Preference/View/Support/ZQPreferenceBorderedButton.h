#pragma once
// A kit button with the thin rounded frame the preference window draws around its buttons and
// table cells.
#include <QColor>

#include "Foundation/UIKit/Button/ZQButton.h"

class ZQPreferenceBorderedButton : public ZQButton {
  Q_OBJECT
 public:
  explicit ZQPreferenceBorderedButton(QWidget* parent = nullptr) : ZQButton(parent) {}

  void setBorder(const QColor& color, double width, double cornerRadius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor borderColor_;
  double borderWidth_ = 0;
  double cornerRadius_ = 0;
};
