#pragma once
// One row of the play-mode list: the mode's icon and its name.
#include <QPointer>
#include <QWidget>

#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

class ZQPlayerPlayModeViewCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kIdentifier = "ZQPlayerPlayModeViewCell";
  static constexpr int kIconLeft = 11;
  static constexpr int kIconSize = 24;
  static constexpr int kTitleGap = 6;

  explicit ZQPlayerPlayModeViewCell(QWidget* parent = nullptr);

  QPointer<ZQLabel> titleLabel;
  QPointer<ZQImageView> modeIcon;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void layoutContent();
};
