// The engine's callbacks: each updates the box's state and goes out to the window's boxes as
// ZQPlayerEngineBoxEvent notifications, on the main thread where the engine delivers it.
#include <filesystem>

#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingController.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
// Answers of a source that was stopped before they arrived: nothing is open any more, and
// acting on them would mark an idle box running or end (and so advance) a list that already
// moved on.
bool isStale(const QUrl& mediaURL) { return mediaURL.path().contains(ZQPlayerEngineBoxInterface::kEmptyURLPath); }
}  // namespace

void ZQPlayerEngineBox::onVideoHeader(const std::optional<Corvex::CXVideoHeader>& header) {
  if (isStale(mediaURL_)) return;
  log("onVideoHeader");
  header_ = header;
  if (!header) return;
  isRunning_ = true;
  isPlaying_ = true;
  mediaAVType_ = ZQMediaAVType::Video;
  showAudioPicture(false);
  updateMediaType();
  const Corvex::CXVideoHeader reported = *header;
  notify([&reported](ZQPlayerEngineBoxEvent& l) { l.onVideoHeaderDidOccured(reported); });
  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); });
  installVideoSettingsPanel();
}

void ZQPlayerEngineBox::onOnlyAudioMode() {
  if (isStale(mediaURL_)) return;
  isRunning_ = true;
  isPlaying_ = true;
  mediaAVType_ = ZQMediaAVType::Audio;
  showAudioPicture(true);
  updateMediaType();
  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); });
}

void ZQPlayerEngineBox::onAttachedPicture(const std::vector<uint8_t>& picture) {
  if (isStale(mediaURL_)) return;
  coverPicture_ = QImage::fromData(picture.data(), static_cast<int>(picture.size()));
  log(coverPicture_.isNull() ? "cover picture unreadable" : "cover picture " + std::to_string(coverPicture_.width()) + "x" +
                                                                std::to_string(coverPicture_.height()));
  if (mediaAVType_ == ZQMediaAVType::Audio) showAudioPicture(true);
}

void ZQPlayerEngineBox::onVideoUndecodable() {
  if (isStale(mediaURL_)) return;
  log("picture cannot be decoded");
  const QString text = ZQUIKitStyle::localized("boxes.engine.video.undecodable", "无法解码此文件的画面");
  eachOf<ZQPlayerNoticeBoxInterface>([&](ZQPlayerNoticeBoxInterface& notice) { notice.showNotice(text); });
}

void ZQPlayerEngineBox::showAudioPicture(bool show) {
  auto ui = UIManager();
  if (!ui || !ui->audioCoverLayout) return;
  if (show)
    ui->audioCoverLayout->showCover(coverPicture_);
  else
    ui->audioCoverLayout->hideCover();
}

void ZQPlayerEngineBox::onPlayingProgress(int64_t ms) {
  if (isStale(mediaURL_)) return;
  playbackTime_ = ms;
  notify([ms](ZQPlayerEngineBoxEvent& l) { l.onPlayerProgressChangedWithTime(ms); });
}

void ZQPlayerEngineBox::onPlayingEnded() {
  if (isStale(mediaURL_)) return;
  log("onPlayingEnded");
  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillEnd(); });
  if (mediaType_ == ZQMediaType::DLNA) {
    // A renderer's medium only ends on the engine; the source stays until the controller acts.
    if (player_) player_->setDMRStoped();
  } else {
    stop(false);
  }
  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); });
}

void ZQPlayerEngineBox::onPlayFailed() {
  if (isStale(mediaURL_)) return;
  log("onPlayFailed");
  stop(true);
}

void ZQPlayerEngineBox::onBuffering() {
  log("onBuffering");
  showLoading(true);
}

void ZQPlayerEngineBox::onBuffered() {
  log("onBuffered");
  showLoading(false);
}

void ZQPlayerEngineBox::onSeekFailed(int64_t positionMs) {
  if (isStale(mediaURL_)) return;
  log("onSeekFailed, playing on at " + std::to_string(positionMs));
  playbackTime_ = positionMs;
  // The seek's marks go first, so that the bar takes the position it is really at.
  notify([positionMs](ZQPlayerEngineBoxEvent& l) { l.onPlayerSeekFailedAtTime(positionMs); });
  notify([positionMs](ZQPlayerEngineBoxEvent& l) { l.onPlayerProgressChangedWithTime(positionMs); });
  const QString text = ZQUIKitStyle::localized("boxes.engine.seek.unsupported", "此来源不支持跳转，从当前位置继续播放");
  eachOf<ZQPlayerNoticeBoxInterface>([&](ZQPlayerNoticeBoxInterface& notice) { notice.showNotice(text); });
}

void ZQPlayerEngineBox::onAudioTracks(const std::vector<Corvex::CXAudioTrack>& tracks, int32_t defaultStream) {
  for (const auto& track : tracks) {
    if (track.streamIdx == defaultStream) {
      audioTrack_ = track;
      break;
    }
  }
  notify([&tracks](ZQPlayerEngineBoxEvent& l) { l.onPlayerAudioTracksUpdated(tracks); });
}

void ZQPlayerEngineBox::onAudioTrackSelected(const Corvex::CXAudioTrack& track) {
  audioTrack_ = track;
  notify([&track](ZQPlayerEngineBoxEvent& l) { l.onPlayerAudioTrackSelected(track); });
}

void ZQPlayerEngineBox::onLoadSubtitle(bool success, const std::string& filepath, const std::string& title) {
  notify([&](ZQPlayerEngineBoxEvent& l) { l.onPlayerSubtitleLoadFinishedWithSuccess(success, filepath, title); });
}

void ZQPlayerEngineBox::didDownloadSubtitle(const std::string& mediaPath, const std::vector<std::string>& subtiles) {
  if (mediaPath != mediaURL_.path().toStdString()) return;
  notify([&subtiles](ZQPlayerEngineBoxEvent& l) { l.onPlayerSubtitleDownloadFinishedWithFiles(subtiles); });
}

void ZQPlayerEngineBox::didRequestPlaylistThumbnail(const std::string& path, int64_t duration,
                                                    const Corvex::CXImagePtr& image) {
  notify([&](ZQPlayerEngineBoxEvent& l) { l.onPlaylistThumbnailResponse(path, duration, image); });
}

void ZQPlayerEngineBox::didRequestVideoThumbnail(const Corvex::CXImagePtr& image, int32_t bizType) {
  notify([&](ZQPlayerEngineBoxEvent& l) { l.onVideoThumbnailResponseWithImage(image, bizType); });
}

void ZQPlayerEngineBox::didTokenPicture() {
  // The engine answers picture requests in the order they were made; each answer completes the
  // oldest one, which reports a saved picture only when the file is there.
  if (pictureRequests_.empty()) return;
  PictureRequest request = std::move(pictureRequests_.front());
  pictureRequests_.pop_front();
  std::error_code error;
  const bool saved = std::filesystem::is_regular_file(request.path, error);
  if (request.completion) request.completion(saved);
}

void ZQPlayerEngineBox::onHDRSupport() {
  notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerHDRSupport(); });
}

void ZQPlayerEngineBox::installVideoSettingsPanel() {
  if (mediaSettingController_) return;
  auto manager = boxManager();
  if (!manager) return;
  auto* view = new ZQPlayerEngineMediaSettingView(manager);
  auto controller = std::make_shared<ZQPlayerEngineMediaSettingController>();
  controller->player = player_;
  controller->view = view;
  mediaSettingController_ = controller;
  view->delegate = controller;
  view->applyHSV();
  ZQPlayerMediaSettingBoxInterface::addItemTo(
      manager->id(), ZQUIKitStyle::localized("boxes.engine.video", "boxes.engine.video").toStdString(), view, 0);
}
