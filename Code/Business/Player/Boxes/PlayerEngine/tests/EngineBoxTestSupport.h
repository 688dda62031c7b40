#pragma once
// One player window for the engine box tests: a layer stack in a container that is never shown
// (the canvas draws with OpenGL), a stand-in window controller, the box manager making only the
// engine box, a journal of every engine-box notification, and the scriptable engine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Corvex/FakeCorvex.h"
#include "Platform/Defaults/UserDefaults.h"

class ZQPlayerBoxManager;
class ZQPlayerUIManager;
class EngineTestWindowController;

// Everything a listener hears, one text per message ("willStop:1", "progress:1500", ...).
class EngineEventJournal : public ZQPlayerEngineBoxEvent {
 public:
  void onPlayerSourceWillChanged() override { add("sourceWillChange"); }
  void onPlayerSourceDidChanged() override { add("sourceDidChange"); }
  void onVideoHeaderDidOccured(const Corvex::CXVideoHeader& h) override {
    add("videoHeader:" + std::to_string(h.width) + "x" + std::to_string(h.height));
  }
  void onPlayerPrepared() override { add("prepared"); }
  void onPlayerProgressChangedWithTime(int64_t ms) override { add("progress:" + std::to_string(ms)); }
  void onPlayerPauseChangedWithPause(bool pause) override { add("pause:" + std::to_string(pause)); }
  void onPlayerWillStopWithFail(bool fail) override;
  void onPlayerDidStopWithFail(bool fail) override { add("didStop:" + std::to_string(fail)); }
  void onPlayerWillEnd() override { add("willEnd"); }
  void onPlayerDidEnd() override;
  void onPlayerAudioTracksUpdated(const std::vector<Corvex::CXAudioTrack>& t) override {
    add("audioTracks:" + std::to_string(t.size()));
  }
  void onPlayerAudioTrackSelected(const Corvex::CXAudioTrack& t) override {
    add("audioTrackSelected:" + std::to_string(t.streamIdx));
  }
  void onPlayerSubtitleDownloadFinishedWithFiles(const std::vector<std::string>& f) override {
    add("subtitlesDownloaded:" + std::to_string(f.size()));
  }
  void onPlayerSubtitleLoadFinishedWithSuccess(bool ok, const std::string& path, const std::string& title) override {
    add("subtitleLoaded:" + std::to_string(ok) + ":" + path + ":" + title);
  }
  void onPlaylistThumbnailResponse(const std::string& path, int64_t duration, const Corvex::CXImagePtr&) override {
    add("playlistThumbnail:" + path + ":" + std::to_string(duration));
  }
  void onVideoThumbnailResponseWithImage(const Corvex::CXImagePtr&, int32_t id) override {
    add("videoThumbnail:" + std::to_string(id));
  }
  void onPlayerHDRSupport() override { add("hdr"); }
  void onDMRUUIDChangeBefore(const std::string& before, const std::string& after) override {
    add("dmrUUID:" + before + ">" + after);
  }
  void onPlayStatusChangeWithPlay(bool play) override { add("playStatus:" + std::to_string(play)); }
  void onVolumeChange() override { add("volumeChange"); }

  std::vector<std::string> entries;
  // What the engine box's stopBeforePlay was when each willStop arrived.
  std::vector<bool> stopBeforePlayAtWillStop;
  // Runs inside onPlayerDidEnd (a playlist starting the next entry).
  std::function<void()> atDidEnd;
  std::weak_ptr<ZQPlayerEngineBox> box;

 private:
  void add(std::string entry) { entries.push_back(std::move(entry)); }
};

class EngineTestWindow {
 public:
  EngineTestWindow();
  ~EngineTestWindow();

  std::string id;
  std::unique_ptr<QWidget> container;
  std::shared_ptr<ZQPlayerUIManager> ui;
  std::shared_ptr<EngineTestWindowController> controller;
  std::shared_ptr<ZQPlayerBoxManager> boxManager;
  std::shared_ptr<ZQPlayerEngineBox> box;
  std::shared_ptr<EngineEventJournal> journal;

  // What other boxes of the window reach.
  std::shared_ptr<ZQPlayerEngineBoxInterface> engine() const;
  // The engine object the box made (null before its first need).
  std::shared_ptr<Corvex::FakeCorvex> fake() const;
};

// A private defaults store for one test, and the fake engine installed.
class EngineTestEnvironment {
 public:
  EngineTestEnvironment();
  ~EngineTestEnvironment();
  zq::platform::UserDefaults& defaults() { return *store_; }

 private:
  std::string dir_;
  std::unique_ptr<zq::platform::UserDefaults> store_;
};

// Runs the main queue until the condition holds (true) or a generous limit passes (false).
bool settleUntil(const std::function<bool()>& condition);
// Runs what the main queue holds now.
void settle();
// An existing file for the tests to play.
std::string makeMediaFile(const std::string& name);
