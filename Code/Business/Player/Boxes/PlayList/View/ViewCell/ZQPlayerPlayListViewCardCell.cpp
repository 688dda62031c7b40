#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListViewCardCell.h"

#include <QPointer>
#include <QStringList>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListCellStyle.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListThumbnailListener.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Platform/Application/FileNames.h"

namespace Style = ZQPlayerPlayListCellStyle;

namespace {
constexpr int kPlayingMarkWidth = 13;
}

ZQPlayerPlayListViewCardCell::ZQPlayerPlayListViewCardCell(const std::shared_ptr<ZQPlayerBoxManager>& manager,
                                                           QWidget* parent)
    : QWidget(parent), boxManager(manager) {
  QPointer<ZQPlayerPlayListViewCardCell> self(this);
  listener_ = ZQPlayerPlayListThumbnailListener::make(
      manager, [self](const std::string& path, int64_t duration, const Corvex::CXImagePtr& image) {
        if (self) self->onPlaylistThumbnailResponse(path, duration, image);
      });
  coverImageView_ = new ZQAspectFillImageImageView(this);
  coverImageView_->setImage(zqPlayerImageNamed("playlist_cover_placeholder"));
  infoContainerView_ = new QWidget(this);
  titleLabel_ = new ZQLabel(infoContainerView_);
  durationLabel_ = new ZQLabel(infoContainerView_);
  Style::styleEntryLabel(titleLabel_);
  Style::styleEntryLabel(durationLabel_);
  titleLabel_->setMaximumNumberOfLines(2);
  titleLabel_->setLineBreakMode(ZQLineBreakMode::CharWrapping);
  titleLabel_->setAllowsExpansionToolTips(true);
  playingMark_ = new ZQImageView(infoContainerView_);
  playingMark_->setImage(zqPlayerImageNamed("playlist_playing"));
  playingMark_->setHidden(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  isItemPlaying = false;
}

ZQPlayerPlayListViewCardCell::~ZQPlayerPlayListViewCardCell() { listener_.reset(); }

void ZQPlayerPlayListViewCardCell::update(const ZQPlayerPlayListItemRef& item, bool isPlaying) {
  playListItem = item;
  isItemPlaying = isPlaying;
  if (!item) return;
  updateTitle(*item, isPlaying);
  updateDuration(Style::filePath(*item), item->duration(), isPlaying);
  updateCover(*item);
}

void ZQPlayerPlayListViewCardCell::updateTitle(const ZQPlayerPlayListItem& item, bool isPlaying) {
  // The mark takes its own width before the first line; the two spaces part it from the name.
  const QString name = zq::platform::displayFileName(QString::fromStdString(item.fileName()));
  titleLabel_->setText(isPlaying ? QStringLiteral("  ") + name : name);
  titleLabel_->setFirstLineHeadIndent(isPlaying ? kPlayingMarkWidth : 0);
  titleLabel_->setTextColor(Style::textColor(isPlaying, Style::isMissing(item)));
  playingMark_->setHidden(!isPlaying);
  resizeEvent(nullptr);
}

std::string ZQPlayerPlayListViewCardCell::durationAndKindText(const std::string& path, int64_t duration) {
  std::string text = Style::durationText(duration);
  const QStringList pieces = QString::fromStdString(path).split('.', Qt::SkipEmptyParts);
  if (!pieces.isEmpty()) text += " / " + pieces.last().toStdString();
  return text;
}

void ZQPlayerPlayListViewCardCell::updateDuration(const std::string& path, int64_t duration, bool isPlaying) {
  durationLabel_->setText(QString::fromStdString(durationAndKindText(path, duration)));
  durationLabel_->setTextColor(Style::textColor(isPlaying));
}

void ZQPlayerPlayListViewCardCell::updateCover(const ZQPlayerPlayListItem& item) {
  if (item.hasCoverImage()) {
    const QImage image = Style::coverImage(item.localCoverImageData());
    if (!image.isNull()) coverImageView_->setImage(image);
    return;
  }
  Style::requestThumbnailIfNeeded(boxManager.lock(), item);
}

void ZQPlayerPlayListViewCardCell::onPlaylistThumbnailResponse(const std::string& path, int64_t duration,
                                                               const Corvex::CXImagePtr& image) {
  if (!playListItem || path != Style::filePath(*playListItem)) return;
  const bool hadCover = playListItem->hasCoverImage();
  Style::storeThumbnail(*playListItem, duration, image);
  if (!hadCover) {
    const QImage cover = Style::coverImage(playListItem->localCoverImageData());
    if (!cover.isNull()) coverImageView_->setImage(cover);
  }
  updateDuration(path, duration, isItemPlaying.value_or(false));
}

void ZQPlayerPlayListViewCardCell::resizeEvent(QResizeEvent*) {
  const int h = height();
  coverImageView_->setGeometry(12, (h - 80) / 2, 130, 80);
  const int left = coverImageView_->geometry().right() + 1 + 5;
  const int containerWidth = std::max(0, width() - 10 - left);
  const int titleHeight = std::min(34, titleLabel_->heightForWidth(containerWidth));
  const int durationHeight = 17;
  const int containerHeight = titleHeight + 10 + durationHeight;
  infoContainerView_->setGeometry(left, coverImageView_->geometry().center().y() - containerHeight / 2, containerWidth,
                                  containerHeight);
  titleLabel_->setGeometry(0, 0, containerWidth, titleHeight);
  playingMark_->setGeometry(0, 0, kPlayingMarkWidth, 16);
  durationLabel_->setGeometry(0, titleHeight + 10, containerWidth, durationHeight);
}
