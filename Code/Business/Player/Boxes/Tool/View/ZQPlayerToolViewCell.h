#pragma once
// The rows of the tool popover: a File row (title and an optional icon button), a Check row
// (title and a check box bound to a preference), the divider line and the translucent backdrop
// of the popover.
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "Business/Player/Boxes/Tool/ZQPlayerToolViewDelegate.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

class ZQPlayerToolViewCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  explicit ZQPlayerToolViewCell(QWidget* parent = nullptr);

  QString identifier;
  QLabel* titleLabel() const { return titleLabel_; }
  ZQButton* modeIcon() const { return modeIcon_; }
  ZQPlayerToolViewCellDelegate* delegate = nullptr;
  int index = 0;

  // The icon was clicked: the delegate hears the row's index.
  void onImageClick();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QPointer<QLabel> titleLabel_;
  QPointer<ZQButton> modeIcon_;
};

class ZQPlayerToolViewCheckView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  explicit ZQPlayerToolViewCheckView(QWidget* parent = nullptr);

  QString identifier;
  ZQLabel* text() const { return text_; }
  QCheckBox* check() const { return check_; }
  // A fresh, unbound check box in place of the old one (a reused row must not write the
  // preference of the row it showed before).
  void resetCheck();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QPointer<ZQLabel> text_;
  QPointer<QCheckBox> check_;
};

class ZQPlayerToolDivideView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 1;
  explicit ZQPlayerToolDivideView(int width, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Black at alpha 0.4 behind the popover's list.
class ZQPlayerPlayToolPopBgView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayToolPopBgView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};
