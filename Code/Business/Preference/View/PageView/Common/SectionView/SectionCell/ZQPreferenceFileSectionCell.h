#pragma once
// A folder row: title, the stored path shown from "~" inside the home folder, and a reveal icon
// that opens a folder chooser. A path too wide for its label shows whole in a popover while the
// pointer rests on it.
#include <memory>
#include <string>

#include <QPointer>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class ZQButton;
class ZQLabel;
#include "Foundation/UIKit/Popover/ZQPopover.h"
class ZQPreferenceKeyListener;

// The popover's content: the full path in white.
class ZQPreferenceFileViewController : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPreferenceFileViewController(QWidget* parent = nullptr);
  void setValue(const QString& value, qreal textWidth, qreal textHeight);
  ZQLabel* text() const { return text_; }

 private:
  ZQLabel* text_;
};

class ZQPreferenceFileSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  static constexpr int kPathMaximumWidth = 350;

  explicit ZQPreferenceFileSectionCell(QWidget* parent = nullptr);
  ~ZQPreferenceFileSectionCell() override;
  const char* cellClassName() const override { return "ZQPreferenceFileSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;

  // Runs the folder chooser; the chosen folder is written through the store's veto.
  void onIconClick();
  // Writes a chosen folder as the chooser does (full absolute path) and keeps its bookmark.
  void chooseFolder(const QString& path);

  // Shows the popover for a path at least 350 wide; false when none is needed.
  bool showPopover();
  void closePopover();
  ZQPopover* popover() const { return popover_; }

  ZQLabel* title() const { return title_; }
  ZQLabel* filePath() const { return filePath_; }
  ZQButton* icon() const { return icon_; }

  // The width the path takes on one line in the 13-point system font.
  static QSizeF measuredPathSize(const QString& path);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void showStoredValue();

  ZQLabel* title_;
  ZQLabel* filePath_;
  ZQButton* icon_;
  std::string prefKey_;
  QPointer<ZQPopover> popover_;
  std::shared_ptr<ZQPreferenceKeyListener> listener_;
};
