#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListViewCell.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListCellStyle.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListThumbnailListener.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Platform/Application/FileNames.h"

namespace Style = ZQPlayerPlayListCellStyle;

std::shared_ptr<ZQPlayerPlayListThumbnailListener> ZQPlayerPlayListThumbnailListener::make(
    const std::shared_ptr<ZQPlayerBoxManager>& manager, Handler handler) {
  if (!manager) return nullptr;
  auto listener = std::make_shared<ZQPlayerPlayListThumbnailListener>(std::move(handler));
  ZQDelegateManager::registerListener<ZQPlayerEngineBoxEvent>(listener, manager->id());
  return listener;
}

ZQPlayerPlayListViewCell::ZQPlayerPlayListViewCell(const std::shared_ptr<ZQPlayerBoxManager>& manager, QWidget* parent)
    : QWidget(parent), boxManager(manager) {
  QPointer<ZQPlayerPlayListViewCell> self(this);
  listener_ = ZQPlayerPlayListThumbnailListener::make(
      manager, [self](const std::string& path, int64_t duration, const Corvex::CXImagePtr& image) {
        if (self) self->onPlaylistThumbnailResponse(path, duration, image);
      });
  indexLabel_ = new ZQLabel(this);
  playInfoLabel_ = new ZQLabel(this);
  titleLabel_ = new ZQLabel(this);
  for (ZQLabel* label : {indexLabel_, playInfoLabel_, titleLabel_}) Style::styleEntryLabel(label);
  indexLabel_->setAlignment(Qt::AlignCenter);
  titleLabel_->setMaximumNumberOfLines(0);
  titleLabel_->setAllowsExpansionToolTips(true);
  playInfoLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  playingIcon_ = new ZQImageView(this);
  playingIcon_->setImage(zqPlayerImageNamed("playlist_playing"));
  playingIcon_->setHidden(true);
  // Clicks belong to the table: selection and double click.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZQPlayerPlayListViewCell::~ZQPlayerPlayListViewCell() { listener_.reset(); }

void ZQPlayerPlayListViewCell::update(const ZQPlayerPlayListItemRef& item, int index, bool isPlaying) {
  playListItem = item;
  isItemPlaying = isPlaying;
  if (!item) return;
  indexLabel_->setText(QString::asprintf("%d", index + 1));
  titleLabel_->setText(zq::platform::displayFileName(QString::fromStdString(item->fileName())));
  playInfoLabel_->setText(QString::fromStdString(Style::durationText(item->duration())));
  const QColor color = Style::textColor(isPlaying, Style::isMissing(*item));
  for (ZQLabel* label : {indexLabel_, playInfoLabel_, titleLabel_}) label->setTextColor(color);
  playingIcon_->setHidden(!isPlaying);
  indexLabel_->setHidden(isPlaying);
  Style::requestThumbnailIfNeeded(boxManager.lock(), *item);
  resizeEvent(nullptr);
}

void ZQPlayerPlayListViewCell::onPlaylistThumbnailResponse(const std::string& path, int64_t duration,
                                                           const Corvex::CXImagePtr& image) {
  // Every row of the window hears every answer; only the rows of that file take it.
  if (!playListItem || path != Style::filePath(*playListItem)) return;
  Style::storeThumbnail(*playListItem, duration, image);
  playInfoLabel_->setText(QString::fromStdString(Style::durationText(duration)));
  resizeEvent(nullptr);
}

void ZQPlayerPlayListViewCell::resizeEvent(QResizeEvent*) {
  const int h = height();
  indexLabel_->setGeometry(23 - 15, (h - 16) / 2, 30, 16);
  playingIcon_->setGeometry(indexLabel_->geometry());
  const int infoWidth = playInfoLabel_->sizeHint().width();
  playInfoLabel_->setGeometry(width() - 14 - infoWidth, (h - 17) / 2, infoWidth, 17);
  titleLabel_->setGeometry(37, (h - 17) / 2, std::max(0, playInfoLabel_->x() - 8 - 37), 17);
}
