#pragma once
// The engine box of a player window: owns the window's one engine object, opens what the window
// is asked to play into its video canvas, turns every engine callback into a bus event for the
// other boxes, answers the player's own keys and offers its operations over the bus.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QUrl>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Corvex/CorvexEventDelegator.h"

namespace zq::platform {
class DispatchQueue;
}
class ZQImageView;
class ZQPlayerEngineMediaSettingController;

class ZQPlayerPlayListBoxInterface;

class ZQPlayerEngineBox : public ZQPlayerBaseBox,
                          public ZQPlayerEngineBoxInterface,
                          public ZQPlayerHardwareEvent,
                          public ZQPlayerWindowEvent,
                          public ZQPreferenceObserverProtocol,
                          public Corvex::CorvexEventDelegator {
 public:
  static constexpr const char* kHardwareDecodeKey = "hardwareDecodeKey";
  static constexpr const char* kDecodingThreadsKey = "decodingThreadsKey";
  static constexpr const char* kEnableZeroCopyKey = "enableZeroCopyKey";
  static constexpr const char* kSeekAccurateModeKey = "seekAccurateModeKey";
  static constexpr const char* kOpenMediaToRecentKey = "openMediaToRecent";
  static constexpr const char* kEnableInPrivateKey = "enableInPrivateKey";
  static constexpr const char* kOpenLastOpenedFileByDefaultKey = "openLastOpenedFileByDefault";
  static constexpr const char* kLastPlayItemURLKey = "kLastPlayItemURL";
  // The loading indicator's tag and size on the loading layer.
  static constexpr qint64 kLoadingProgressTag = 1000111;
  static constexpr double kLoadingProgressSize = 50;
  // What requestSpriteThumbnail asks the engine for.
  static constexpr int32_t kSpriteThumbnailHeight = 106;
  static constexpr int32_t kSpriteThumbnailBizType = 17263891;
  static constexpr int32_t kGifTimeInterval = 100;

  ZQPlayerEngineBox();
  ~ZQPlayerEngineBox() override;
  std::string className() const override { return "ZQPlayerEngineBox"; }

  // Base first, then the three bus roles and the three preference observers.
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxWillAppTerminate() override;

  // Adds a played source to the desktop's recent documents; by default nothing keeps a list.
  static void setRecentDocumentNoter(std::function<void(const QUrl&)> noter);
  // Hands a URL to the noter, when one is set (the casting box notes what it casts).
  static void noteRecentDocument(const QUrl& url);
  // The backing scale of the main screen (2 without one); tests replace it.
  static void setScreenScaleProvider(std::function<double()> provider);

  // --- ZQPlayerEngineBoxInterface: state ---
  std::shared_ptr<Corvex::AppleCorvex> player() const override { return player_; }
  std::optional<Corvex::CXVideoHeader> header() const override { return header_; }
  std::optional<Corvex::CXAudioTrack> audioTrack() const override { return audioTrack_; }
  QUrl mediaURL() const override { return mediaURL_; }
  std::optional<ZQMediaType> mediaType() const override { return mediaType_; }
  std::optional<ZQMediaAVType> mediaAVType() const override { return mediaAVType_; }
  bool isRunning() const override { return isRunning_; }
  int64_t playbackTime() const override { return playbackTime_; }
  bool isPlaying() const override { return isPlaying_; }
  void setIsPlaying(bool playing) override { isPlaying_ = playing; }
  bool isSeeking() const override { return isSeeking_; }
  void setIsSeeking(bool seeking) override { isSeeking_ = seeking; }
  bool stopBeforePlay() const override { return stopBeforePlay_; }
  bool shouldAddMediaToPlayList() const override { return shouldAddMediaToPlayList_; }

  // --- Playback ---
  void playUrl(const QUrl& url, bool shouldAddToPlayList) override;
  void playPath(const std::string& path, bool shouldAddToPlayList) override;
  void stop(bool fail) override;
  void pause(bool pause) override;
  void seek(int64_t ms, std::optional<bool> accurate) override;
  void resize(double width, double height) override;
  void loadSubtitle(const std::string& path, bool changeSub) override;
  void loadSubtitles(const std::vector<std::string>& paths) override;

  // --- Thumbnails and captures ---
  void requestPlaylistThumbnail(const std::string& path, int32_t ms) override;
  void requestSpriteThumbnail(int32_t position) override;
  void startRecordGIF(const std::string& path, int32_t imageHeight) override;
  void takePicture(const std::string& path, PictureCompletion completion) override;
  void takeSnapshot(PictureCompletion completion) override;

  // --- For other boxes ---
  void syncVolume(const std::function<void(int32_t volume)>& setVolume) override;
  void restorePauseState(PauseBeforeSeekRecord& progressBox) override;
  void restorePauseStateAfterSeek(std::weak_ptr<PauseBeforeSeekRecord> progressBox) override;
  void setQuillet(std::shared_ptr<Corvex::AppleQuillet> quillet) override;
  void stopIfPlaying(BTTaskListMarks& taskList) override;
  void resetBTTaskPlayMarksIfNotPlaying(BTTaskListMarks& taskList) override;
  void resetBTTaskPlayMarksAfterStop(BTTaskListMarks& taskList) override;
  void updateFloatingPlaylistMenu(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) override;

  // --- Renderer role ---
  void startDMRWithAppName(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) override;
  void startDMRWithPreferredName(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) override;
  void stopDMR(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) override;
  void stopDMRForWindow(const std::weak_ptr<ZQPlayerBoxManager>& callerBoxManager) override;
  // At most one role in the process: the first start's uuid holds it until a stop with that uuid.
  void startDMR(const std::string& name, const std::string& uuid);
  void stopDMR(const std::string& uuid);
  // The uuid holding the role, empty when none does.
  static std::string activeDMRUUID();
  // "dmr", the device serial number and the window id of that box manager.
  static std::string rendererUUID(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);

  // --- Audio and subtitle tracks ---
  void switchAudioTrack(const Corvex::CXAudioTrack& track) override;
  void setSubtitleProperty(const Corvex::CXSubtitleProperty& property, uint32_t mask) override;
  void getSubtitleList(SubtitleBox& subtitleBox) override;
  void getInnerSubtitleList(SubtitleLoader& loader) override;
  void switchSubtitleTrack(SubtitleLoader& loader) override;
  void switchSubtitleTrack(int32_t menuIndex, SubtitleBox& subtitleBox) override;
  void switchSubtitleTrack(int32_t index, bool second, SubtitleBox& subtitleBox) override;
  void switchToForceloadSubtitle(SubtitleLoader& loader) override;
  void loadSubtitlesSameName(SubtitleLoader& loader) override;
  void loadSubtitlesDownloaded(SubtitleLoader& loader) override;
  void downloadSubtitle(SubtitleLoader& loader) override;
  void setSubtitleDelay(SubtitleBox& subtitleBox) override;

  // --- ZQPlayerHardwareEvent: Space and Command + period ---
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  // Space with nothing open: the last played entry of the shown list (unless private, and when
  // "openLastOpenedFileByDefault" asks for it), else its first entry.
  void startFromPlayList(ZQPlayerPlayListBoxInterface& playlist, const std::optional<std::string>& windowId);

  // --- ZQPlayerWindowEvent ---
  void playerWindowDidBecomeKey() override;

  // --- ZQPreferenceObserverProtocol ---
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

  // --- Corvex::CorvexEventDelegator ---
  void onVideoHeader(const std::optional<Corvex::CXVideoHeader>& header) override;
  void onPlayingProgress(int64_t ms) override;
  void onPlayingEnded() override;
  void onPlayFailed() override;
  void onOnlyAudioMode() override;
  void onAttachedPicture(const std::vector<uint8_t>& picture) override;
  void onVideoUndecodable() override;
  void onHDRSupport() override;
  void onAudioTracks(const std::vector<Corvex::CXAudioTrack>& tracks, int32_t defaultStream) override;
  void onAudioTrackSelected(const Corvex::CXAudioTrack& track) override;
  void didDownloadSubtitle(const std::string& mediaPath, const std::vector<std::string>& subtiles) override;
  void onLoadSubtitle(bool success, const std::string& filepath, const std::string& title) override;
  void didTokenPicture() override;
  void didRequestPlaylistThumbnail(const std::string& path, int64_t duration, const Corvex::CXImagePtr& image) override;
  void didRequestVideoThumbnail(const Corvex::CXImagePtr& image, int32_t bizType) override;
  void onBuffering() override;
  void onBuffered() override;
  void onSeekFailed(int64_t positionMs) override;
  // The renderer callbacks: any thread; the work moves to the main queue.
  void OnDMRPlay(const std::string& uri) override;
  void OnDMRStop() override;
  void OnDMRStatus(int64_t status) override;

  // Internal steps, public for the tests.
  void updateMediaType();
  // The picture tab's controller: made with the tab on the first video header of the window.
  const std::shared_ptr<ZQPlayerEngineMediaSettingController>& mediaSettingController() const {
    return mediaSettingController_;
  }
  // Builds the picture tab once, sends the stored adjustments and hands the tab to the panel.
  void installVideoSettingsPanel();
  void showLoading(bool show);
  // Sound only: the picture area shows the backdrop, or the medium's cover art when it has one.
  void showAudioPicture(bool show);
  const std::map<std::string, std::vector<int32_t>>& playlistThumbnailReqCache() const {
    return playlistThumbnailReqCache_;
  }
  // Picture requests still waiting for the engine, oldest first.
  size_t pendingPictureCount() const { return pictureRequests_.size(); }

 private:
  struct PictureRequest {
    std::string path;
    PictureCompletion completion;
  };

  // Makes the engine object on first need, with this box as its event handler.
  void makePlayerIfNeeded();
  // Sends a notification to the window's ZQPlayerEngineBoxEvent listeners (none without a box manager).
  void notify(const std::function<void(ZQPlayerEngineBoxEvent&)>& message);
  void log(const std::string& message) const;
  // The source as the log shows it: left out in private mode.
  std::string loggable(const std::string& source) const;
  // The text the torrent marks are compared with.
  std::string currentTextFor(const std::string& currentPlayURLString) const;
  void requestPicture(const std::string& path, PictureCompletion completion);

  std::shared_ptr<Corvex::AppleCorvex> player_;
  // Runs the renderer-role calls on the engine, in the order they were asked.
  std::shared_ptr<zq::platform::DispatchQueue> workingQueue_;
  std::optional<Corvex::CXVideoHeader> header_;
  std::optional<Corvex::CXAudioTrack> audioTrack_;
  QImage coverPicture_;  // the current medium's cover art, null when it has none
  std::map<std::string, std::vector<int32_t>> playlistThumbnailReqCache_;
  QUrl mediaURL_;
  std::optional<ZQMediaType> mediaType_;
  std::optional<ZQMediaAVType> mediaAVType_;
  bool isRunning_ = false;
  int64_t playbackTime_ = 0;
  bool isPlaying_ = false;
  bool isSeeking_ = false;
  // Picture requests in the order the engine answers them; each completion runs once.
  std::deque<PictureRequest> pictureRequests_;
  bool stopBeforePlay_ = false;
  bool shouldAddMediaToPlayList_ = true;
  QPointer<ZQImageView> loadingBgView_;
  std::shared_ptr<ZQPlayerEngineMediaSettingController> mediaSettingController_;
};
