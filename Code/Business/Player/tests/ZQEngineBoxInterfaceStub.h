#pragma once
// An engine box role that answers everything with nothing, for tests that need an engine box on
// the bus and care about a few of its operations only (override those).
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"

class ZQEngineBoxInterfaceStub : public ZQPlayerEngineBoxInterface {
 public:
  std::shared_ptr<Corvex::AppleCorvex> player() const override { return {}; }
  std::optional<Corvex::CXVideoHeader> header() const override { return {}; }
  std::optional<Corvex::CXAudioTrack> audioTrack() const override { return {}; }
  QUrl mediaURL() const override { return {}; }
  std::optional<ZQMediaType> mediaType() const override { return {}; }
  std::optional<ZQMediaAVType> mediaAVType() const override { return {}; }
  bool isRunning() const override { return {}; }
  int64_t playbackTime() const override { return {}; }
  bool isPlaying() const override { return {}; }
  void setIsPlaying(bool playing) override {}
  bool isSeeking() const override { return {}; }
  void setIsSeeking(bool seeking) override {}
  bool stopBeforePlay() const override { return {}; }
  bool shouldAddMediaToPlayList() const override { return {}; }
  void playUrl(const QUrl& url, bool shouldAddToPlayList) override {}
  void playPath(const std::string& path, bool shouldAddToPlayList) override {}
  void stop(bool fail) override {}
  void pause(bool pause) override {}
  void seek(int64_t ms, std::optional<bool> accurate) override {}
  void resize(double width, double height) override {}
  void loadSubtitle(const std::string& path, bool changeSub) override {}
  void loadSubtitles(const std::vector<std::string>& paths) override {}
  void requestPlaylistThumbnail(const std::string& path, int32_t ms) override {}
  void requestSpriteThumbnail(int32_t position) override {}
  void startRecordGIF(const std::string& path, int32_t imageHeight) override {}
  void takePicture(const std::string& path, PictureCompletion completion) override {}
  void takeSnapshot(PictureCompletion completion) override {}
  void syncVolume(const std::function<void(int32_t volume)>& setVolume) override {}
  void restorePauseState(PauseBeforeSeekRecord& progressBox) override {}
  void restorePauseStateAfterSeek(std::weak_ptr<PauseBeforeSeekRecord> progressBox) override {}
  void setQuillet(std::shared_ptr<Corvex::AppleQuillet> quillet) override {}
  void stopIfPlaying(BTTaskListMarks& taskList) override {}
  void resetBTTaskPlayMarksIfNotPlaying(BTTaskListMarks& taskList) override {}
  void resetBTTaskPlayMarksAfterStop(BTTaskListMarks& taskList) override {}
  void updateFloatingPlaylistMenu(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) override {}
  void switchAudioTrack(const Corvex::CXAudioTrack& track) override {}
  void setSubtitleProperty(const Corvex::CXSubtitleProperty& property, uint32_t mask) override {}
  void getSubtitleList(SubtitleBox& subtitleBox) override {}
  void getInnerSubtitleList(SubtitleLoader& loader) override {}
  void switchSubtitleTrack(SubtitleLoader& loader) override {}
  void switchSubtitleTrack(int32_t menuIndex, SubtitleBox& subtitleBox) override {}
  void switchSubtitleTrack(int32_t index, bool second, SubtitleBox& subtitleBox) override {}
  void switchToForceloadSubtitle(SubtitleLoader& loader) override {}
  void loadSubtitlesSameName(SubtitleLoader& loader) override {}
  void loadSubtitlesDownloaded(SubtitleLoader& loader) override {}
  void downloadSubtitle(SubtitleLoader& loader) override {}
  void setSubtitleDelay(SubtitleBox& subtitleBox) override {}
};
