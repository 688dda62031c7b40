#pragma once
// The card of one playlist entry: its cover picture, its name (with the playing mark) and its
// duration with the file's kind. A card without a cover asks the engine for a thumbnail.
#include <QWidget>
#include <memory>
#include <optional>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Corvex/CXTypes.h"

class ZQImageView;
class ZQLabel;
class ZQPlayerBoxManager;
class ZQPlayerPlayListThumbnailListener;

class ZQPlayerPlayListViewCardCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayListViewCardCell(const std::shared_ptr<ZQPlayerBoxManager>& boxManager,
                                        QWidget* parent = nullptr);
  ~ZQPlayerPlayListViewCardCell() override;

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  ZQPlayerPlayListItemRef playListItem;
  std::optional<bool> isItemPlaying;

  ZQImageView* coverImageView() const { return coverImageView_; }
  ZQLabel* titleLabel() const { return titleLabel_; }
  ZQLabel* durationLabel() const { return durationLabel_; }
  // The playing mark in front of the title.
  ZQImageView* playingMark() const { return playingMark_; }
  QWidget* infoContainerView() const { return infoContainerView_; }

  void update(const ZQPlayerPlayListItemRef& item, bool isPlaying);
  void updateTitle(const ZQPlayerPlayListItem& item, bool isPlaying);
  void updateDuration(const std::string& path, int64_t duration, bool isPlaying);
  void updateCover(const ZQPlayerPlayListItem& item);
  void onPlaylistThumbnailResponse(const std::string& path, int64_t duration, const Corvex::CXImagePtr& image);

  // "02:05 / mkv": the duration, then the last piece of the path after a "." when there is one.
  static std::string durationAndKindText(const std::string& path, int64_t duration);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<ZQPlayerPlayListThumbnailListener> listener_;
  ZQImageView* coverImageView_;
  QWidget* infoContainerView_;
  ZQLabel* titleLabel_;
  ZQLabel* durationLabel_;
  ZQImageView* playingMark_;
};
