// The operations other boxes run on the engine box: play by path, pictures and their
// completions, thumbnails, volume, the pause state after a seek, torrent marks, the context
// menu, and the audio and subtitle operations.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "EngineBoxTestSupport.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

using Corvex::FakeCorvex;
using Entries = std::vector<std::string>;

namespace {

Corvex::CXAudioTrack audioTrack(int32_t streamIdx) {
  Corvex::CXAudioTrack track;
  track.streamIdx = streamIdx;
  return track;
}

class EngineOperations : public ::testing::Test {
 protected:
  std::string playFile(const std::string& name) {
    const std::string path = makeMediaFile(name);
    window.engine()->playPath(path, true);
    settle();
    return path;
  }
  EngineTestEnvironment environment;
  EngineTestWindow window;
};

class Record : public ZQPlayerEngineBoxInterface::PauseBeforeSeekRecord {
 public:
  std::optional<bool> isPauseBeforeSeek() const override { return value; }
  void setIsPauseBeforeSeek(std::optional<bool> v) override { value = v; }
  std::optional<bool> value;
};

class TaskList : public ZQPlayerEngineBoxInterface::BTTaskListMarks {
 public:
  std::optional<std::string> currentPlayURLString() const override { return current; }
  void setCurrentPlayURLString(std::optional<std::string> v) override { current = std::move(v); }
  void setCurrentPlayTorrentShortURLString(std::optional<std::string> v) override { shortURL = std::move(v); }
  void clearPlayMarks() override { ++cleared; }
  std::optional<std::string> current;
  std::optional<std::string> shortURL = std::string("short");
  int cleared = 0;
};

class Loader : public ZQPlayerEngineBoxInterface::SubtitleLoader {
 public:
  std::string kPrefKeySubtitleLocation() const override { return "subtitlePath"; }
  int32_t selectedFirstIndex() const override { return first; }
  void setSelectedFirstIndex(int32_t i) override { first = i; }
  int32_t selectedSecondIndex() const override { return second; }
  void setSelectedSecondIndex(int32_t i) override { second = i; }
  std::vector<std::string> titleList() const override { return titles; }
  void setInnerSubtitlesCount(long c) override { innerCount = c; }
  std::vector<std::string> sameNameSubtitles() const override { return sameName; }
  std::vector<std::string> downloadSubtitles() const override { return downloaded; }
  std::optional<std::string> forceloadSubtitle() const override { return forced; }
  long forceloadSubtitleIndex() const override { return forcedIndex; }
  int32_t first = -1, second = -1;
  long innerCount = -1;
  std::vector<std::string> titles{"a", "b"}, sameName{"/same.srt"}, downloaded{"/d1.srt", "/d2.srt"};
  std::optional<std::string> forced;
  long forcedIndex = 3;
};

class SubtitleBox : public ZQPlayerEngineBoxInterface::SubtitleBox {
 public:
  ZQPlayerEngineBoxInterface::SubtitleLoader& loader() override { return loaderRecord; }
  std::optional<int32_t> panelDelayValue() const override { return delay; }
  void reloadSubtitleList(const std::vector<std::string>& titles, int32_t first, int32_t second) override {
    calls.push_back("reload:" + std::to_string(titles.size()) + ":" + std::to_string(first) + ":" + std::to_string(second));
  }
  void updateSubtitleMenu(const std::vector<std::string>& titles, int32_t first, int32_t second) override {
    calls.push_back("menu:" + std::to_string(titles.size()) + ":" + std::to_string(first) + ":" + std::to_string(second));
  }
  void updateSubtitlePanel(bool rebuild) override { calls.push_back("panel:" + std::to_string(rebuild)); }
  Loader loaderRecord;
  std::optional<int32_t> delay;
  Entries calls;
};

class FloatingMenu : public ZQPlayerFloatingMenuBoxInterface {
 public:
  void updatePlaylistMenu(bool show) override { shows.push_back(show); }
  std::vector<bool> shows;
};

}  // namespace

TEST_F(EngineOperations, PlayPathOpensFilesAndUrlsAndIgnoresInvalidText) {
  const std::string file = makeMediaFile("path.mp4");
  struct Case {
    std::string text;
    std::optional<std::string> played;
  };
  const std::vector<Case> cases = {
      {file, file},
      {"http://127.0.0.1:9/stream.m3u8", "http://127.0.0.1:9/stream.m3u8"},
      {"no such file with spaces.mp4", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    if (auto fake = window.fake()) fake->clearCalls();
    window.engine()->playPath(c.text, true);
    auto fake = window.fake();
    if (c.played) {
      ASSERT_TRUE(fake) << c.text;
      EXPECT_TRUE(fake->called("play:" + *c.played)) << c.text;
    } else {
      EXPECT_TRUE(!fake || !fake->called("play:")) << c.text;
    }
  }
}

TEST_F(EngineOperations, PictureCompletionsRunInOrderAndReportOnlyAWrittenFile) {
  playFile("picture.mp4");
  const std::string written = makeMediaFile("written.png");
  const std::string missing = written + ".missing";
  Entries done;
  window.engine()->takePicture(written, [&](bool saved) { done.push_back("first:" + std::to_string(saved)); });
  window.engine()->takePicture(missing, [&](bool saved) { done.push_back("second:" + std::to_string(saved)); });
  EXPECT_EQ(window.box->pendingPictureCount(), 2u) << "a second request keeps the first";
  EXPECT_TRUE(window.fake()->called("takePicture:" + written));
  window.box->didTokenPicture();
  window.box->didTokenPicture();
  window.box->didTokenPicture();  // an answer nobody waits for
  EXPECT_EQ(done, (Entries{"first:1", "second:0"}));
  EXPECT_EQ(window.box->pendingPictureCount(), 0u);
}

TEST_F(EngineOperations, PicturesWithoutEngineOrVideoCompleteAtOnce) {
  Entries done;
  window.engine()->takePicture("/no/engine.png", [&](bool saved) { done.push_back("picture:" + std::to_string(saved)); });
  window.engine()->takeSnapshot([&](bool saved) { done.push_back("snapshot:" + std::to_string(saved)); });
  EXPECT_EQ(done, (Entries{"picture:0", "snapshot:0"}));
  EXPECT_FALSE(window.box->player());

  playFile("audio.mp3");
  window.fake()->send(FakeCorvex::onlyAudioMode());
  settle();
  window.fake()->clearCalls();
  window.engine()->takeSnapshot([&](bool saved) { done.push_back("audio:" + std::to_string(saved)); });
  EXPECT_EQ(done.back(), "audio:0");
  EXPECT_TRUE(window.fake()->calls().empty()) << "an audio source asks the engine for nothing";
}

TEST_F(EngineOperations, SnapshotOfAVideoGoesToTheFullScreenCachesFolder) {
  playFile("snapshot.mp4");
  window.fake()->clearCalls();
  window.engine()->takeSnapshot([](bool) {});
  const auto calls = window.fake()->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("takePicture:", 0), 0u);
  EXPECT_NE(calls[0].find("fullscreen/snapshot.tmp"), std::string::npos) << calls[0];
}

TEST_F(EngineOperations, ThumbnailsGifAndVolumeReachTheEngine) {
  int32_t shown = -1;
  window.engine()->syncVolume([&](int32_t v) { shown = v; });
  EXPECT_EQ(shown, 0) << "no engine shows 0";
  window.engine()->startRecordGIF("/g.gif", 360);
  EXPECT_FALSE(window.box->player()) << "a GIF makes no engine";
  window.engine()->requestSpriteThumbnail(500);
  ASSERT_TRUE(window.fake());
  EXPECT_EQ(window.fake()->calls(), (Entries{"setEventHandler", "requestVideoThumbnail:106:500:17263891:1"}));
  window.fake()->setVolume(80);
  window.engine()->syncVolume([&](int32_t v) { shown = v; });
  EXPECT_EQ(shown, 80);
  window.engine()->startRecordGIF("/g.gif", 360);
  EXPECT_TRUE(window.fake()->called("startRecordGIF:/g.gif:100:360"));
}

TEST_F(EngineOperations, PauseStateAfterASeekIsRestoredAndCleared) {
  playFile("seek-pause.mp4");
  struct Case {
    std::optional<bool> record;
    bool playingAfter;
  };
  const std::vector<Case> cases = {{true, false}, {false, true}, {std::nullopt, true}};
  for (const auto& c : cases) {
    window.engine()->pause(false);
    Record record;
    record.value = c.record;
    window.engine()->restorePauseState(record);
    EXPECT_EQ(window.box->isPlaying(), c.playingAfter);
    EXPECT_FALSE(record.value);
  }
  auto shared = std::make_shared<Record>();
  shared->value = true;
  window.engine()->pause(false);
  window.engine()->restorePauseStateAfterSeek(shared);
  EXPECT_FALSE(window.box->isPlaying());
  EXPECT_FALSE(shared->value);
  std::weak_ptr<Record> gone;
  window.engine()->restorePauseStateAfterSeek(gone);
  EXPECT_TRUE(window.box->isPlaying()) << "a released progress box counts as not paused";
}

TEST_F(EngineOperations, TorrentMarksFollowWhatTheEnginePlays) {
  const std::string path = playFile("task-file.mp4");
  const std::string playingPath = QUrl::fromLocalFile(QString::fromStdString(path)).path().toStdString();
  TaskList other;
  other.current = "/another/file.mp4";
  window.engine()->stopIfPlaying(other);
  EXPECT_TRUE(window.box->isRunning()) << "another file keeps playing";
  window.engine()->resetBTTaskPlayMarksIfNotPlaying(other);
  EXPECT_EQ(other.cleared, 1);

  TaskList same;
  same.current = playingPath;
  window.engine()->resetBTTaskPlayMarksIfNotPlaying(same);
  EXPECT_EQ(same.cleared, 0);
  window.engine()->stopIfPlaying(same);
  EXPECT_FALSE(window.box->isRunning());
  EXPECT_FALSE(same.current);
  EXPECT_FALSE(same.shortURL);
  window.engine()->resetBTTaskPlayMarksAfterStop(same);
  EXPECT_EQ(same.cleared, 1) << "after a plain stop the marks go";
}

TEST_F(EngineOperations, ContextMenuShowsThePlaylistForFileVodAndLiveOnly) {
  auto menu = std::make_shared<FloatingMenu>();
  ZQDelegateManager::registerListener<ZQPlayerFloatingMenuBoxInterface>(menu, window.id);
  window.engine()->updateFloatingPlaylistMenu(window.boxManager);
  playFile("menu.mp4");
  window.engine()->updateFloatingPlaylistMenu(window.boxManager);
  window.engine()->updateFloatingPlaylistMenu(nullptr);
  EXPECT_EQ(menu->shows, (std::vector<bool>{false, true}));
}

TEST_F(EngineOperations, SubtitleTrackListCorrectsSelectionsBeyondTheTitles) {
  SubtitleBox box;
  window.engine()->getSubtitleList(box);
  EXPECT_EQ(box.calls, Entries{"reload:0:-1:-1"}) << "no engine: no titles, no selection";
  window.engine()->getInnerSubtitleList(box.loaderRecord);
  EXPECT_EQ(box.loaderRecord.innerCount, 0);
  playFile("subtitle-list.mp4");
  box.calls.clear();
  window.engine()->getSubtitleList(box);
  // The engine has no subtitle renderer yet and answers no titles and no selection.
  EXPECT_EQ(box.calls, Entries{"reload:0:-1:-1"});
}

TEST_F(EngineOperations, SubtitleSwitchesUpdateTheLoaderAndMenusAlsoWithoutEngine) {
  SubtitleBox box;
  window.engine()->switchSubtitleTrack(-1, box);
  EXPECT_EQ(box.loaderRecord.first, -1);
  window.engine()->switchSubtitleTrack(1, true, box);
  EXPECT_EQ(box.loaderRecord.second, 1);
  EXPECT_EQ(box.loaderRecord.first, -1);
  EXPECT_EQ(box.calls, (Entries{"menu:2:-1:-1", "panel:0", "menu:2:-1:1", "panel:0"}));

  playFile("switch.mp4");
  window.fake()->clearCalls();
  window.engine()->switchSubtitleTrack(0, box);
  window.engine()->switchSubtitleTrack(box.loaderRecord);
  window.engine()->setSubtitleDelay(box);
  box.delay = 250;
  window.engine()->setSubtitleDelay(box);
  window.engine()->switchAudioTrack(audioTrack(2));
  EXPECT_EQ(window.fake()->calls(), (Entries{"switchSubtitleTrack:0:0", "switchSubtitleTrack:3:0", "setSubtitleDelay:0",
                                              "setSubtitleDelay:250", "switchAudioTrack:2:"}));
}

TEST_F(EngineOperations, SubtitleFilesLoadOnAGlobalQueueAndDownloadsGoToTheFolder) {
  playFile("loads.mp4");
  window.fake()->clearCalls();
  Loader loader;
  loader.forced = "/chosen.srt";
  window.engine()->switchToForceloadSubtitle(loader);
  window.engine()->loadSubtitlesSameName(loader);
  window.engine()->loadSubtitlesDownloaded(loader);
  EXPECT_TRUE(settleUntil([&] {
    return window.fake()->called("loadSubtitleFromFile:/chosen.srt") && window.fake()->called("loadMultSubtitleFile");
  }));
  environment.defaults().set("subtitlePath", "/chosen/folder");
  window.engine()->downloadSubtitle(loader);
  EXPECT_TRUE(window.fake()->called("downloadSubtitle:/chosen/folder"));
  environment.defaults().removeObject("subtitlePath");
  window.fake()->clearCalls();
  window.engine()->downloadSubtitle(loader);
  ASSERT_EQ(window.fake()->calls().size(), 1u);
  EXPECT_NE(window.fake()->calls()[0].find("/subtitle"), std::string::npos) << window.fake()->calls()[0];
}

namespace {
// An engine that reports subtitle tracks as a subtitle renderer would.
class SubtitleFake : public FakeCorvex {
 public:
  std::vector<std::string> getSubtitleList(int32_t& index, int32_t& second) override {
    index = first;
    second = this->second;
    return titles;
  }
  std::vector<std::string> titles;
  int32_t first = 0, second = 0;
};
}  // namespace

TEST(EngineSubtitleQuery, SelectionsBeyondTheTitleListShowAsNone) {
  EngineTestEnvironment environment;
  auto fake = std::make_shared<SubtitleFake>();
  Corvex::AppleCorvex::setFactory([fake] { return fake; });
  EngineTestWindow window;
  window.engine()->requestSpriteThumbnail(0);  // makes the engine object
  struct Case {
    size_t titles;
    int32_t first, second;
    std::string reloaded;
    long inner;
  };
  const std::vector<Case> cases = {
      {3, 3, -1, "reload:3:-1:-1", 3},
      {4, 3, -1, "reload:4:3:-1", 4},
      {2, 0, 1, "reload:2:0:1", 2},
      {2, -5, 2, "reload:2:-5:-1", 2},
      {0, 0, 0, "reload:0:-1:-1", 0},
  };
  for (const auto& c : cases) {
    fake->titles.assign(c.titles, "t");
    fake->first = c.first;
    fake->second = c.second;
    SubtitleBox box;
    window.engine()->getSubtitleList(box);
    EXPECT_EQ(box.calls, Entries{c.reloaded}) << c.reloaded;
    window.engine()->getInnerSubtitleList(box.loaderRecord);
    EXPECT_EQ(box.loaderRecord.innerCount, c.inner);
  }
  Corvex::AppleCorvex::setFactory(nullptr);
}

namespace {
// An engine whose playlist thumbnail request holds the worker until the test lets it go, and
// that notes the thread it is destroyed on.
struct ThumbnailGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  std::optional<std::thread::id> destroyedOn;
};

class GatedThumbnailFake : public FakeCorvex {
 public:
  explicit GatedThumbnailFake(std::shared_ptr<ThumbnailGate> gate) : gate_(std::move(gate)) {}
  ~GatedThumbnailFake() override {
    std::lock_guard lock(gate_->mutex);
    gate_->destroyedOn = std::this_thread::get_id();
  }
  void requestPlaylistThumbnail(const std::string& path, int32_t ms) override {
    FakeCorvex::requestPlaylistThumbnail(path, ms);
    std::unique_lock lock(gate_->mutex);
    gate_->entered = true;
    gate_->changed.notify_all();
    gate_->changed.wait(lock, [&] { return gate_->released; });
  }

 private:
  std::shared_ptr<ThumbnailGate> gate_;
};
}  // namespace

TEST(EngineThumbnailLifetime, AnEngineLetGoDuringAThumbnailRequestEndsOnTheMainThread) {
  auto gate = std::make_shared<ThumbnailGate>();
  {
    EngineTestEnvironment environment;
    Corvex::AppleCorvex::setFactory([gate] { return std::make_shared<GatedThumbnailFake>(gate); });
    {
      EngineTestWindow window;
      window.engine()->requestPlaylistThumbnail(makeMediaFile("gated.mp4"), 1000);
      std::unique_lock lock(gate->mutex);
      ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->entered; }));
    }
    // The window and its engine box are gone; only the worker still holds the engine.
    {
      std::lock_guard lock(gate->mutex);
      EXPECT_FALSE(gate->destroyedOn.has_value());
      gate->released = true;
    }
    gate->changed.notify_all();
    EXPECT_TRUE(settleUntil([&] {
      std::lock_guard lock(gate->mutex);
      return gate->destroyedOn.has_value();
    }));
    Corvex::AppleCorvex::setFactory(nullptr);
  }
  std::lock_guard lock(gate->mutex);
  ASSERT_TRUE(gate->destroyedOn.has_value());
  EXPECT_EQ(*gate->destroyedOn, std::this_thread::get_id());
}
