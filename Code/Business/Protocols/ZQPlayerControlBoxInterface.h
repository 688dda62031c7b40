#pragma once
// The playback facade of one player window, under "ZQPlayerControlBoxInterface/<window id>".
// Every call decides afresh where the medium plays (on a renderer while casting, else in the
// window's engine box) and goes there. An operation a stand-in does not override answers as a
// window without a facade would: nothing happens, queries give the placeholder URL, 0 or false.
#include <cstdint>
#include <optional>
#include <string>

#include <QUrl>

class ZQPlayerControlBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerControlBoxInterface";
  virtual ~ZQPlayerControlBoxInterface() = default;

  // The file URL that stands for "no medium".
  static QUrl emptyURL() { return QUrl::fromLocalFile("quorvel_emptyurl"); }

  // A path or URL text; the flag asks for a playlist entry (not passed on while casting).
  virtual void play(const std::string& path, bool addToPlayList) {}
  // Plays the text again from the start: on the renderer while casting, else in the engine box.
  virtual void replay(const std::string& path) {}
  // What the window plays, or the placeholder URL.
  virtual QUrl currentURL() { return emptyURL(); }
  // Whether commands go to the renderer rather than to the engine.
  virtual bool isDMRActive() { return false; }
  // 0 to 200.
  virtual void updateVolume(int32_t volume) {}
  // Stops what the window plays (on the renderer while casting, else in the engine).
  virtual void stop(bool withFail) = 0;
  // ms; accurate none lets the engine box take the seek preference.
  virtual void seek(int64_t ms, std::optional<bool> accurate) {}
  // true pauses, false resumes what the window plays.
  virtual void pausePlay(bool pause) = 0;
  // Duration and position of the medium, ms.
  virtual int64_t videoTimeLength() { return 0; }
  virtual int64_t videoNowTime() { return 0; }
  virtual void setSeeking(bool seeking) {}
  // Whether what the window plays (here or on the renderer) is playing rather than paused.
  virtual bool isPlaying() = 0;
  virtual bool isSeeking() { return false; }
  // Whether a medium is open.
  virtual bool isRunning() { return false; }
  // For the renderer list as it connects: the path of what plays when it is a file (the
  // placeholder's path when nothing does), none for a stream; then stops it.
  virtual void takeCurrentFilePathAndStop(std::optional<std::string>* slot) {
    const QUrl url = currentURL();
    if (slot) *slot = url.isLocalFile() ? std::optional<std::string>(url.toLocalFile().toStdString()) : std::nullopt;
    stop(false);
  }
};
