#pragma once
// The text row of one playlist entry: its number (or the playing mark), its name and its
// duration. A row hears the thumbnail answers of its window and keeps what they tell of its entry.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Corvex/CXTypes.h"

class ZQImageView;
class ZQLabel;
class ZQPlayerBoxManager;
class ZQPlayerPlayListThumbnailListener;

class ZQPlayerPlayListViewCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayListViewCell(const std::shared_ptr<ZQPlayerBoxManager>& boxManager, QWidget* parent = nullptr);
  ~ZQPlayerPlayListViewCell() override;

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  ZQPlayerPlayListItemRef playListItem;
  std::optional<bool> isItemPlaying;

  ZQLabel* indexLabel() const { return indexLabel_; }
  ZQLabel* playInfoLabel() const { return playInfoLabel_; }
  ZQLabel* titleLabel() const { return titleLabel_; }
  ZQImageView* playingIcon() const { return playingIcon_; }

  // Shows the entry as number index + 1.
  void update(const ZQPlayerPlayListItemRef& item, int index, bool isPlaying);
  void onPlaylistThumbnailResponse(const std::string& path, int64_t duration, const Corvex::CXImagePtr& image);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<ZQPlayerPlayListThumbnailListener> listener_;
  ZQLabel* indexLabel_;
  ZQLabel* playInfoLabel_;
  ZQLabel* titleLabel_;
  ZQImageView* playingIcon_;
};
