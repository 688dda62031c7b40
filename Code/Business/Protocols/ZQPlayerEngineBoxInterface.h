#pragma once
// The engine box of one player window, under "ZQPlayerEngineBoxInterface/<window id>": the only
// way other boxes act on the window's engine. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

#include "Business/Protocols/ZQMediaType.h"
#include "Corvex/CXTypes.h"

namespace Corvex {
class AppleCorvex;
class AppleQuillet;
}  // namespace Corvex
class ZQPlayerBoxManager;

class ZQPlayerEngineBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerEngineBoxInterface";
  virtual ~ZQPlayerEngineBoxInterface() = default;

  // The path that stands for "no medium"; mediaURL() is its file URL while nothing is open.
  static constexpr const char* kEmptyURLPath = "quorvel_emptyurl";
  static QUrl emptyURL() { return QUrl::fromLocalFile(kEmptyURLPath); }

  // --- What the callers hand in (each implemented by the calling box) ---

  // The progress box's record of the pause state when a key, scroll or swipe seek began.
  class PauseBeforeSeekRecord {
   public:
    virtual ~PauseBeforeSeekRecord() = default;
    virtual std::optional<bool> isPauseBeforeSeek() const = 0;
    virtual void setIsPauseBeforeSeek(std::optional<bool> value) = 0;
  };

  // The torrent task list controller's marks of the playing task file.
  class BTTaskListMarks {
   public:
    virtual ~BTTaskListMarks() = default;
    virtual std::optional<std::string> currentPlayURLString() const = 0;
    virtual void setCurrentPlayURLString(std::optional<std::string> value) = 0;
    virtual void setCurrentPlayTorrentShortURLString(std::optional<std::string> value) = 0;
    // Sets every task view model's playIndex to -1, then reloads the list's table if it has one.
    virtual void clearPlayMarks() = 0;
  };

  // The subtitle loader of the window.
  class SubtitleLoader {
   public:
    virtual ~SubtitleLoader() = default;
    // The defaults key of the download folder ("subtitlePath").
    virtual std::string kPrefKeySubtitleLocation() const = 0;
    virtual int32_t selectedFirstIndex() const = 0;
    virtual void setSelectedFirstIndex(int32_t index) = 0;
    virtual int32_t selectedSecondIndex() const = 0;
    virtual void setSelectedSecondIndex(int32_t index) = 0;
    virtual std::vector<std::string> titleList() const = 0;
    virtual void setInnerSubtitlesCount(long count) = 0;
    virtual std::vector<std::string> sameNameSubtitles() const = 0;
    virtual std::vector<std::string> downloadSubtitles() const = 0;
    virtual std::optional<std::string> forceloadSubtitle() const = 0;
    virtual long forceloadSubtitleIndex() const = 0;
  };

  // The subtitle box of the window.
  class SubtitleBox {
   public:
    virtual ~SubtitleBox() = default;
    virtual SubtitleLoader& loader() = 0;
    // The delay chosen in the subtitle panel; none while the panel was never made.
    virtual std::optional<int32_t> panelDelayValue() const = 0;
    virtual void reloadSubtitleList(const std::vector<std::string>& titles, int32_t first, int32_t second) = 0;
    virtual void updateSubtitleMenu(const std::vector<std::string>& titles, int32_t first, int32_t second) = 0;
    virtual void updateSubtitlePanel(bool rebuild) = 0;
  };

  // Runs when the engine has written a requested picture; true only when the file exists.
  using PictureCompletion = std::function<void(bool saved)>;

  // --- State ---
  // The engine object (none until first needed), for direct engine calls of other boxes.
  virtual std::shared_ptr<Corvex::AppleCorvex> player() const = 0;
  // The last stream header and the current audio track the engine reported.
  virtual std::optional<Corvex::CXVideoHeader> header() const = 0;
  virtual std::optional<Corvex::CXAudioTrack> audioTrack() const = 0;
  virtual QUrl mediaURL() const = 0;
  virtual std::optional<ZQMediaType> mediaType() const = 0;
  virtual std::optional<ZQMediaAVType> mediaAVType() const = 0;
  // A source was opened and reported by the engine.
  virtual bool isRunning() const = 0;
  // Last position the engine reported, ms.
  virtual int64_t playbackTime() const = 0;
  virtual bool isPlaying() const = 0;
  // The control facade writes it when it pauses the engine itself.
  virtual void setIsPlaying(bool playing) = 0;
  // Kept for the control facade; the engine box never changes it.
  virtual bool isSeeking() const = 0;
  virtual void setIsSeeking(bool seeking) = 0;
  // True while a play request is stopping the previous source.
  virtual bool stopBeforePlay() const = 0;
  // Whether the current source was opened as one to keep in the playlist.
  virtual bool shouldAddMediaToPlayList() const = 0;

  // --- Playback ---
  // Opens the URL (the same URL again is ignored; the placeholder only stops).
  virtual void playUrl(const QUrl& url, bool shouldAddToPlayList) = 0;
  // An existing file's path opens its file URL, other text is parsed as a URL; invalid: nothing.
  virtual void playPath(const std::string& path, bool shouldAddToPlayList) = 0;
  // fail is true only after the engine reported a failure.
  virtual void stop(bool fail) = 0;
  // true pauses, false resumes; only a change of state acts.
  virtual void pause(bool pause) = 0;
  // accurate none: the "seekAccurateModeKey" preference decides.
  virtual void seek(int64_t ms, std::optional<bool> accurate) = 0;
  // The render view's size in points; the engine box converts it to pixels.
  virtual void resize(double width, double height) = 0;

  // --- Subtitle files ---
  virtual void loadSubtitle(const std::string& path, bool changeSub) = 0;
  virtual void loadSubtitles(const std::vector<std::string>& paths) = 0;

  // --- Thumbnails and captures ---
  // Answered later by onPlaylistThumbnailResponse; each path and position is asked once.
  virtual void requestPlaylistThumbnail(const std::string& path, int32_t ms) = 0;
  // position in thousandths of the medium; answered by onVideoThumbnailResponseWithImage.
  virtual void requestSpriteThumbnail(int32_t position) = 0;
  virtual void startRecordGIF(const std::string& path, int32_t imageHeight) = 0;
  // Completions run in request order, each once.
  virtual void takePicture(const std::string& path, PictureCompletion completion) = 0;
  // The picture goes to the "fullscreen" caches folder as "snapshot.tmp"; at once for audio.
  virtual void takeSnapshot(PictureCompletion completion) = 0;

  // --- For other boxes ---
  // Hands the engine's volume (0 without an engine) to the control bar's display.
  virtual void syncVolume(const std::function<void(int32_t volume)>& setVolume) = 0;
  // Pauses again a source that was paused when the seek began; clears the record.
  virtual void restorePauseState(PauseBeforeSeekRecord& progressBox) = 0;
  virtual void restorePauseStateAfterSeek(std::weak_ptr<PauseBeforeSeekRecord> progressBox) = 0;
  virtual void setQuillet(std::shared_ptr<Corvex::AppleQuillet> quillet) = 0;
  // Stops when the engine plays the task file the list marks as playing.
  virtual void stopIfPlaying(BTTaskListMarks& taskList) = 0;
  virtual void resetBTTaskPlayMarksIfNotPlaying(BTTaskListMarks& taskList) = 0;
  virtual void resetBTTaskPlayMarksAfterStop(BTTaskListMarks& taskList) = 0;
  // Shows the context menu's playlist entry for File, Vod and Live sources in the caller's
  // window (the caller's box manager; nothing when it is gone).
  virtual void updateFloatingPlaylistMenu(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) = 0;

  // --- Renderer role ---
  // The role under the renderer uuid of the caller's window, announced with the application's
  // name, or with the "dlnaNameKey" text when there is one.
  virtual void startDMRWithAppName(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {}
  virtual void startDMRWithPreferredName(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {}
  virtual void stopDMR(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {}
  // The caller's window held weakly: nothing once it is gone.
  virtual void stopDMRForWindow(const std::weak_ptr<ZQPlayerBoxManager>& callerBoxManager) {}

  // --- Audio and subtitle tracks ---
  virtual void switchAudioTrack(const Corvex::CXAudioTrack& track) = 0;
  virtual void setSubtitleProperty(const Corvex::CXSubtitleProperty& property, uint32_t mask) = 0;
  virtual void getSubtitleList(SubtitleBox& subtitleBox) = 0;
  virtual void getInnerSubtitleList(SubtitleLoader& loader) = 0;
  // Shows the track of the file the user chose (the loader's forceloadSubtitleIndex).
  virtual void switchSubtitleTrack(SubtitleLoader& loader) = 0;
  // From the track combo box; menuIndex -1 when the title is no longer listed.
  virtual void switchSubtitleTrack(int32_t menuIndex, SubtitleBox& subtitleBox) = 0;
  // From the subtitle menu.
  virtual void switchSubtitleTrack(int32_t index, bool second, SubtitleBox& subtitleBox) = 0;
  virtual void switchToForceloadSubtitle(SubtitleLoader& loader) = 0;
  virtual void loadSubtitlesSameName(SubtitleLoader& loader) = 0;
  virtual void loadSubtitlesDownloaded(SubtitleLoader& loader) = 0;
  virtual void downloadSubtitle(SubtitleLoader& loader) = 0;
  virtual void setSubtitleDelay(SubtitleBox& subtitleBox) = 0;
};
