#pragma once
// The header row of one folder group in the playlist's folder style: the expand mark, the folder
// name and the number of entries. A click anywhere on it goes to the panel.
#include <QWidget>

#include "Business/Player/PlayList/Model/ZQPlayerFolderPlayListItem.h"

class ZQButton;
class ZQImageView;
class ZQLabel;

class ZQPlayerFolderPlayListHeaderViewCellDelegate {
 public:
  virtual ~ZQPlayerFolderPlayListHeaderViewCellDelegate() = default;
  virtual void folderHeaderViewCellDidClick(const ZQPlayerFolderPlayListItemRef& item) = 0;
};

class ZQPlayerFolderPlayListHeaderViewCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerFolderPlayListHeaderViewCell(QWidget* parent = nullptr);

  ZQPlayerFolderPlayListHeaderViewCellDelegate* delegate = nullptr;
  ZQPlayerFolderPlayListItemRef currentItem;

  ZQButton* maskBtn() const { return maskBtn_; }
  ZQImageView* expandedIcon() const { return expandedIcon_; }
  ZQLabel* titleLbl() const { return titleLbl_; }
  ZQLabel* countLbl() const { return countLbl_; }
  // The image the expand mark shows.
  const char* expandedIconName() const { return expandedIconName_; }

  void update(const ZQPlayerFolderPlayListItemRef& item);
  void maskBtnAction(ZQButton* sender);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ZQButton* maskBtn_;
  ZQImageView* expandedIcon_;
  ZQLabel* titleLbl_;
  ZQLabel* countLbl_;
  const char* expandedIconName_ = "playlist_playing";
};
