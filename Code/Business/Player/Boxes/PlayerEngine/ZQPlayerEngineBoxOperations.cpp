// What other boxes run on the engine box: play by path, captures, thumbnails, the volume
// display, the pause state after a seek, the torrent engine and marks, the context menu entry.
#include <filesystem>

#include <QFileInfo>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Application/FileNames.h"

void ZQPlayerEngineBox::playPath(const std::string& path, bool shouldAddToPlayList) {
  const QString text = QString::fromStdString(path);
  QUrl url;
  // Asked by the bytes of the name, which Qt's own check would not find when they are not UTF-8.
  std::error_code error;
  if (!text.isEmpty() && std::filesystem::exists(zq::platform::nativePath(path), error)) {
    url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
  } else {
    url = QUrl(text, QUrl::StrictMode);
  }
  if (text.isEmpty() || !url.isValid()) return;
  // A stream cast to this player is never added to the playlist.
  playUrl(url, mediaType_ == ZQMediaType::DLNA ? false : shouldAddToPlayList);
}

void ZQPlayerEngineBox::startRecordGIF(const std::string& path, int32_t imageHeight) {
  if (player_) player_->startRecordGIF(path, kGifTimeInterval, imageHeight);
}

void ZQPlayerEngineBox::requestSpriteThumbnail(int32_t position) {
  makePlayerIfNeeded();
  player_->requestVideoThumbnail(kSpriteThumbnailHeight, position, kSpriteThumbnailBizType, 1);
}

void ZQPlayerEngineBox::syncVolume(const std::function<void(int32_t volume)>& setVolume) {
  if (!setVolume) return;
  setVolume(player_ ? player_->volume() : 0);
}

void ZQPlayerEngineBox::requestPicture(const std::string& path, PictureCompletion completion) {
  if (!player_) {
    log("player is nil");
    std::error_code error;
    const bool saved = std::filesystem::is_regular_file(path, error);
    if (completion) completion(saved);
    return;
  }
  log("takePicture");
  // Queued before the engine is asked, so an answer given inside the call finds its request.
  pictureRequests_.push_back({path, std::move(completion)});
  player_->takePicture(path);
}

void ZQPlayerEngineBox::takePicture(const std::string& path, PictureCompletion completion) {
  requestPicture(path, std::move(completion));
}

void ZQPlayerEngineBox::takeSnapshot(PictureCompletion completion) {
  if (!mediaAVType_ || *mediaAVType_ == ZQMediaAVType::Audio) {
    if (completion) completion(false);
    return;
  }
  requestPicture(ZQFileManager::cachesSubdirectory("fullscreen") + "/snapshot.tmp", std::move(completion));
}

void ZQPlayerEngineBox::restorePauseState(PauseBeforeSeekRecord& progressBox) {
  pause(progressBox.isPauseBeforeSeek().value_or(false));
  progressBox.setIsPauseBeforeSeek(std::nullopt);
}

void ZQPlayerEngineBox::restorePauseStateAfterSeek(std::weak_ptr<PauseBeforeSeekRecord> progressBox) {
  auto record = progressBox.lock();
  pause(record ? record->isPauseBeforeSeek().value_or(false) : false);
  if (auto still = progressBox.lock()) still->setIsPauseBeforeSeek(std::nullopt);
}

void ZQPlayerEngineBox::setQuillet(std::shared_ptr<Corvex::AppleQuillet> quillet) {
  ZQLog::log(2, "[BT]", "set quillet to engine");
  makePlayerIfNeeded();
  player_->setQuillet(std::move(quillet));
}

std::string ZQPlayerEngineBox::currentTextFor(const std::string& currentPlayURLString) const {
  if (currentPlayURLString.rfind("torrent", 0) == 0) return mediaURL_.toString(QUrl::FullyEncoded).toStdString();
  return mediaURL_.path().toStdString();
}

void ZQPlayerEngineBox::stopIfPlaying(BTTaskListMarks& taskList) {
  const auto marked = taskList.currentPlayURLString();
  if (!marked || currentTextFor(*marked) != *marked) return;
  stop(false);
  taskList.setCurrentPlayURLString(std::nullopt);
  taskList.setCurrentPlayTorrentShortURLString(std::nullopt);
}

void ZQPlayerEngineBox::resetBTTaskPlayMarksIfNotPlaying(BTTaskListMarks& taskList) {
  const auto marked = taskList.currentPlayURLString();
  if (!marked || currentTextFor(*marked) == *marked) return;
  taskList.clearPlayMarks();
}

void ZQPlayerEngineBox::resetBTTaskPlayMarksAfterStop(BTTaskListMarks& taskList) {
  // A stop that opens a new source keeps the marks; the prepared source decides then.
  if (stopBeforePlay_) return;
  taskList.clearPlayMarks();
}

void ZQPlayerEngineBox::updateFloatingPlaylistMenu(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {
  const bool show = mediaType_ == ZQMediaType::File || mediaType_ == ZQMediaType::Vod || mediaType_ == ZQMediaType::Live;
  if (!callerBoxManager) return;
  ZQDelegateManager::notify<ZQPlayerFloatingMenuBoxInterface>(
      callerBoxManager->id(), [show](ZQPlayerFloatingMenuBoxInterface& menu) { menu.updatePlaylistMenu(show); });
}
