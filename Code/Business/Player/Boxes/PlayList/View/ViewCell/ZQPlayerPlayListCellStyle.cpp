#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListCellStyle.h"

#include <filesystem>

#include <QBuffer>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Platform/Application/FileNames.h"

namespace ZQPlayerPlayListCellStyle {

QColor textColor(bool playing, bool missing) {
  if (playing) return ZQUIKitStyle::colorFromHex(kPlayingColor);
  return ZQUIKitStyle::white(missing ? 0.35 : 0.9);
}

bool isMissing(const ZQPlayerPlayListItem& item) {
  const QUrl url = item.fileURL();
  std::error_code error;
  return url.isLocalFile() &&
         !std::filesystem::exists(zq::platform::nativePath(url.toLocalFile().toStdString()), error);
}

void styleEntryLabel(ZQLabel* label) {
  label->setFont(ZQUIKitStyle::systemFont(13));
  label->setTruncatesLastVisibleLine(true);
  label->setMaximumNumberOfLines(1);
}

std::string durationText(int64_t durationMs) {
  return DateTimeUtil::shortClockText(static_cast<double>(durationMs / 1000));
}

std::string filePath(const ZQPlayerPlayListItem& item) {
  const QUrl url = item.fileURL();
  return url.isLocalFile() ? url.toLocalFile().toStdString() : url.path().toStdString();
}

void requestThumbnailIfNeeded(const std::shared_ptr<ZQPlayerBoxManager>& manager, const ZQPlayerPlayListItem& item) {
  if (!manager || item.hasCoverImage()) return;
  const std::string path = filePath(item);
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(
      manager->id(), [&](ZQPlayerEngineBoxInterface& engine) { engine.requestPlaylistThumbnail(path, kThumbnailMs); });
}

zq::platform::DefaultsBytes coverData(const Corvex::CXImagePtr& image) {
  if (!image || image->empty() || image->rgba.size() < static_cast<size_t>(image->width) * image->height * 4) return {};
  QImage picture(image->rgba.data(), image->width, image->height, image->width * 4, QImage::Format_RGBA8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // JPEG at full quality, as the cover was always kept.
  if (!picture.save(&buffer, "JPG", 100)) return {};
  return zq::platform::DefaultsBytes(bytes.begin(), bytes.end());
}

QImage coverImage(const zq::platform::DefaultsBytes& data) {
  QImage image;
  if (!data.empty()) image.loadFromData(data.data(), static_cast<int>(data.size()));
  return image;
}

void storeThumbnail(ZQPlayerPlayListItem& item, int64_t duration, const Corvex::CXImagePtr& image) {
  item.setLocalCoverImageData(coverData(image));
  item.setDuration(duration);
  ZQPlayerPlayListManager::shared().defaultDataSource()->save(false);
}

}  // namespace ZQPlayerPlayListCellStyle
