// Playback and engine events of the engine box against the scriptable engine: what play and
// stop send and in which order, how every engine callback reaches the window's boxes, and the
// state the box keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "EngineBoxTestSupport.h"

using Corvex::FakeCorvex;
using Entries = std::vector<std::string>;

namespace {

Corvex::CXAudioTrack audioTrack(int32_t streamIdx) {
  Corvex::CXAudioTrack track;
  track.streamIdx = streamIdx;
  return track;
}

class EnginePlayback : public ::testing::Test {
 protected:
  EngineTestEnvironment environment;
  EngineTestWindow window;

  // Plays an existing file and lets the engine's answer arrive.
  std::string playFile(const std::string& name) {
    const std::string path = makeMediaFile(name);
    window.engine()->playPath(path, true);
    settle();
    return path;
  }
  Entries& journal() { return window.journal->entries; }
};

}  // namespace

TEST_F(EnginePlayback, RegistersItsThreeRolesUnderTheWindowId) {
  const auto keys = ZQDelegateManager::keys();
  for (const char* role : {"ZQPlayerEngineBoxInterface", "ZQPlayerHardwareEvent", "ZQPlayerWindowEvent"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::string(role) + "/" + window.id), keys.end()) << role;
  }
  EXPECT_EQ(window.box->TAG(), "EngineBox");
  EXPECT_FALSE(window.box->player()) << "the engine object is made on first need";
  EXPECT_EQ(window.box->mediaURL(), ZQPlayerEngineBoxInterface::emptyURL());
}

TEST_F(EnginePlayback, FirstPlayConfiguresTheEnginePlaysIntoTheCanvasAndReportsTheHeader) {
  environment.defaults().set("hardwareDecodeKey", 1);
  environment.defaults().set("enableZeroCopyKey", true);
  environment.defaults().set("decodingThreadsKey", 3);
  const std::string path = makeMediaFile("first.mp4");
  window.engine()->playPath(path, true);

  EXPECT_EQ(journal(), (Entries{"sourceWillChange", "sourceDidChange"})) << "no engine yet, so no stop";
  auto fake = window.fake();
  ASSERT_TRUE(fake);
  EXPECT_EQ(fake->calls(), (Entries{"setEventHandler", "setHardwareDecode:1", "setEnableZeroCopy:1", "setDecodingThreads:3", "play:" + path}));
  EXPECT_EQ(fake->renderView(), window.ui->videoLayout->renderView()) << "the canvas is the render view";
  EXPECT_EQ(window.ui->videoLayout->backgroundColor(), QColor(Qt::black));
  EXPECT_FALSE(window.box->stopBeforePlay()) << "cleared after the play's stop even without an engine to stop";
  EXPECT_FALSE(window.box->isRunning());

  settle();
  EXPECT_EQ(journal(), (Entries{"sourceWillChange", "sourceDidChange", "videoHeader:1280x720", "prepared"}));
  EXPECT_TRUE(window.box->isRunning());
  EXPECT_TRUE(window.box->isPlaying());
  EXPECT_EQ(window.box->mediaAVType(), ZQMediaAVType::Video);
  EXPECT_EQ(window.box->mediaType(), ZQMediaType::File);
  EXPECT_EQ(window.box->mediaURL(), QUrl::fromLocalFile(QString::fromStdString(path)));
  ASSERT_TRUE(window.box->header());
  EXPECT_EQ(window.box->header()->width, 1280);
}

TEST_F(EnginePlayback, PlayAfterPlayStopsFirstWithStopBeforePlaySetOnlyDuringTheStop) {
  playFile("one.mp4");
  journal().clear();
  const std::string second = makeMediaFile("two.mp4");
  window.engine()->playPath(second, true);

  EXPECT_EQ(journal(), (Entries{"willStop:0", "didStop:0", "sourceWillChange", "sourceDidChange"}));
  EXPECT_EQ(window.journal->stopBeforePlayAtWillStop, std::vector<bool>{true});
  EXPECT_FALSE(window.box->stopBeforePlay());
  const auto calls = window.fake()->calls();
  const auto stop = std::find(calls.begin(), calls.end(), "stop");
  const auto play = std::find(calls.begin(), calls.end(), "play:" + second);
  ASSERT_NE(stop, calls.end());
  EXPECT_LT(stop, play) << "the old source stops before the new one opens";
  EXPECT_EQ(FakeCorvex::made().size(), 1u) << "one engine object serves every source";
}

TEST_F(EnginePlayback, TheSameUrlAgainDoesNothing) {
  const std::string path = playFile("same.mp4");
  journal().clear();
  window.fake()->clearCalls();
  window.engine()->playPath(path, true);
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(window.fake()->calls().empty());
}

TEST_F(EnginePlayback, ThePlaceholderOnlyStopsAndKeepsTheMediaType) {
  playFile("kept.mp4");
  journal().clear();
  window.engine()->playUrl(QUrl::fromLocalFile("/somewhere/quorvel_emptyurl"), true);
  EXPECT_EQ(journal(), (Entries{"willStop:0", "didStop:0"}));
  EXPECT_EQ(window.box->mediaType(), ZQMediaType::File);
  EXPECT_FALSE(window.fake()->called("play:/somewhere"));
}

TEST_F(EnginePlayback, StopDuringOpenReturnsToIdleAndTheNextPlayWorks) {
  const std::string path = makeMediaFile("opening.mp4");
  window.engine()->playPath(path, true);
  journal().clear();
  window.engine()->stop(false);
  // The stopped source's header, end and failure arrive after the stop.
  window.fake()->send(FakeCorvex::ended());
  window.fake()->send(FakeCorvex::failed());
  window.fake()->send(FakeCorvex::onlyAudioMode());
  settle();
  EXPECT_EQ(journal(), (Entries{"willStop:0", "didStop:0"})) << "late answers of a stopped source are dropped";
  EXPECT_FALSE(window.box->isRunning());
  EXPECT_EQ(window.box->mediaURL(), ZQPlayerEngineBoxInterface::emptyURL());
  EXPECT_EQ(window.ui->videoLayout->backgroundColor().alpha(), 0) << "the canvas hides again";

  window.fake()->setPlayScript({FakeCorvex::videoHeader({640, 360, 5000})});
  journal().clear();
  window.engine()->playPath(path, true);
  settle();
  EXPECT_EQ(journal(), (Entries{"willStop:0", "didStop:0", "sourceWillChange", "sourceDidChange", "videoHeader:640x360", "prepared"}));
  EXPECT_TRUE(window.box->isRunning());
}

TEST_F(EnginePlayback, EveryEngineCallbackBecomesItsNotificationInOrder) {
  playFile("callbacks.mp4");
  auto fake = window.fake();
  Corvex::CXAudioTrack one = audioTrack(1), two = audioTrack(2), twoAgain = audioTrack(2);
  twoAgain.title = "second of index 2";

  struct Case {
    const char* name;
    FakeCorvex::Step step;
    Entries expected;
  };
  const std::vector<Case> cases = {
      {"progress", FakeCorvex::progress(1500), {"progress:1500"}},
      {"buffering", FakeCorvex::buffering(), {}},
      {"buffered", FakeCorvex::buffered(), {}},
      {"audio tracks", FakeCorvex::audioTracks({one, two, twoAgain}, 2), {"audioTracks:3"}},
      {"audio track selected", FakeCorvex::audioTrackSelected(one), {"audioTrackSelected:1"}},
      {"hdr", FakeCorvex::hdrSupport(), {"hdr"}},
      {"subtitle loaded", [](Corvex::CorvexEventDelegator& h) { h.onLoadSubtitle(true, "/s.srt", "S"); },
       {"subtitleLoaded:1:/s.srt:S"}},
      {"playlist thumbnail", [](Corvex::CorvexEventDelegator& h) { h.didRequestPlaylistThumbnail("/p.mp4", 9000, nullptr); },
       {"playlistThumbnail:/p.mp4:9000"}},
      {"video thumbnail", [](Corvex::CorvexEventDelegator& h) { h.didRequestVideoThumbnail(nullptr, 17263891); },
       {"videoThumbnail:17263891"}},
      {"second header", FakeCorvex::videoHeader({1920, 1080, 60000}), {"videoHeader:1920x1080", "prepared"}},
      {"no header", FakeCorvex::noVideoHeader(), {}},
      {"audio only", FakeCorvex::onlyAudioMode(), {"prepared"}},
      {"failure", FakeCorvex::failed(), {"willStop:1", "didStop:1"}},
  };
  for (const auto& c : cases) {
    journal().clear();
    fake->send(c.step);
    settle();
    EXPECT_EQ(journal(), c.expected) << c.name;
  }
  EXPECT_EQ(window.box->playbackTime(), 0) << "the failure's stop reset the position";
  ASSERT_TRUE(window.box->audioTrack());
  EXPECT_EQ(window.box->audioTrack()->streamIdx, 1) << "the selected track replaced the default one";
  EXPECT_FALSE(window.box->header()) << "an absent header clears the last one";
}

TEST_F(EnginePlayback, TheDefaultAudioTrackIsTheFirstOfTheDefaultStream) {
  playFile("tracks.mp4");
  Corvex::CXAudioTrack a = audioTrack(1), b = audioTrack(2), c = audioTrack(2);
  b.title = "first";
  c.title = "second";
  window.box->onAudioTracks({a, b, c}, 2);
  ASSERT_TRUE(window.box->audioTrack());
  EXPECT_EQ(window.box->audioTrack()->title, "first");
  window.box->onAudioTracks({a}, 7);
  EXPECT_EQ(window.box->audioTrack()->title, "first") << "no track of the default stream leaves it";
}

TEST_F(EnginePlayback, DownloadedSubtitlesOfAnotherMediumAreDropped) {
  const std::string path = playFile("subs.mp4");
  journal().clear();
  window.box->didDownloadSubtitle("/other.mp4", {"/a.srt"});
  window.box->didDownloadSubtitle(QUrl::fromLocalFile(QString::fromStdString(path)).path().toStdString(), {"/a.srt", "/b.srt"});
  EXPECT_EQ(journal(), (Entries{"subtitlesDownloaded:2"}));
}

TEST_F(EnginePlayback, EndStopsBetweenWillEndAndDidEndAndTheNextPlayMayStartInside) {
  playFile("first-of-list.mp4");
  const std::string next = makeMediaFile("second-of-list.mp4");
  window.journal->atDidEnd = [&] {
    window.journal->atDidEnd = nullptr;
    window.engine()->playPath(next, true);
  };
  window.fake()->advance(59999);
  settle();
  journal().clear();
  window.fake()->advance(1);  // the default clip is a minute long
  settle();
  // The next play stops again (the engine object exists), this time as a play's stop.
  EXPECT_EQ(journal(), (Entries{"progress:60000", "willEnd", "willStop:0", "didStop:0", "didEnd", "willStop:0", "didStop:0",
                                "sourceWillChange", "sourceDidChange", "videoHeader:1280x720", "prepared"}));
  EXPECT_EQ(window.box->mediaURL(), QUrl::fromLocalFile(QString::fromStdString(next)));
  EXPECT_TRUE(window.box->isRunning());
  EXPECT_EQ(window.journal->stopBeforePlayAtWillStop, (std::vector<bool>{false, true}));
}

TEST_F(EnginePlayback, PauseActsOnlyOnAChange) {
  playFile("pause.mp4");
  journal().clear();
  window.fake()->clearCalls();
  struct Case {
    bool pause;
    Entries journal;
    Entries calls;
  };
  const std::vector<Case> cases = {
      {false, {}, {}},                              // resume while playing
      {true, {"pause:1"}, {"pausePlay:1"}},         // pause
      {true, {}, {}},                               // pause while paused
      {false, {"pause:0"}, {"pausePlay:0"}},        // resume
  };
  for (const auto& c : cases) {
    journal().clear();
    window.fake()->clearCalls();
    window.engine()->pause(c.pause);
    EXPECT_EQ(journal(), c.journal) << c.pause;
    EXPECT_EQ(window.fake()->calls(), c.calls) << c.pause;
  }
}

TEST_F(EnginePlayback, SeekModeComesFromTheArgumentOrThePreference) {
  playFile("seek.mp4");
  struct Case {
    std::optional<std::string> preference;
    std::optional<bool> accurate;
    std::string call;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "seek:5000:0"},
      {"accurate", std::nullopt, "seek:5000:1"},
      {"fast", std::nullopt, "seek:5000:0"},
      {"fast", true, "seek:5000:1"},
      {"accurate", false, "seek:5000:0"},
  };
  for (const auto& c : cases) {
    if (c.preference) environment.defaults().set("seekAccurateModeKey", *c.preference);
    else environment.defaults().removeObject("seekAccurateModeKey");
    window.fake()->clearCalls();
    window.engine()->seek(5000, c.accurate);
    EXPECT_EQ(window.fake()->calls(), Entries{c.call}) << c.call;
  }
}

TEST_F(EnginePlayback, MediaTypeFollowsTheSourceKindAndItsLength) {
  struct Case {
    const char* url;
    int64_t length;
    ZQMediaType type;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:9/vod.mp4", 60000, ZQMediaType::Vod},
      {"torrent://abcdef/1", 60000, ZQMediaType::Torrent},
      {"http://127.0.0.1:9/live.m3u8", 0, ZQMediaType::Live},
  };
  for (const auto& c : cases) {
    window.engine()->playUrl(QUrl(c.url), true);
    window.fake()->setDuration(c.length);
    settle();
    EXPECT_EQ(window.box->mediaType(), c.type) << c.url;
  }
  window.fake()->clearCalls();
  window.engine()->seek(1000, true);
  EXPECT_FALSE(window.fake()->called("seek:")) << "a live source does not seek";
}

TEST_F(EnginePlayback, RenderSizeIsPassedInPixels) {
  playFile("size.mp4");
  window.fake()->clearCalls();
  window.engine()->resize(320.7, 180.2);
  EXPECT_EQ(window.fake()->calls(), Entries{"resize:641:360"});
}

TEST_F(EnginePlayback, PreferenceChangesReachTheEngineAtOnceExceptHardwareDecoding) {
  playFile("prefs.mp4");
  window.fake()->clearCalls();
  ZQPreference::setValue(4, "decodingThreadsKey");
  ZQPreference::setValue(true, "enableZeroCopyKey");
  ZQPreference::setValue(1, "hardwareDecodeKey");
  settle();
  EXPECT_EQ(window.fake()->calls(), (Entries{"setDecodingThreads:4", "setEnableZeroCopy:1"}));
}

TEST_F(EnginePlayback, StoredDecodingThreadsStayWithinWhatThePreferencesOffer) {
  struct Case {
    zq::platform::DefaultsValue stored;
    const char* expected;
  };
  const Case cases[] = {{std::int64_t{100000}, "setDecodingThreads:8"},
                        {std::int64_t{-3}, "setDecodingThreads:0"},
                        {std::string("9999999999999"), "setDecodingThreads:8"},
                        {std::int64_t{2}, "setDecodingThreads:2"}};
  int n = 0;
  for (const auto& c : cases) {
    environment.defaults().set("decodingThreadsKey", c.stored);
    playFile("threads" + std::to_string(n++) + ".mp4");
    const auto calls = window.fake()->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.expected), calls.end()) << c.expected;
  }
  // A change while playing is held to the range too.
  window.fake()->clearCalls();
  ZQPreference::setValue(std::int64_t{100000}, "decodingThreadsKey");
  settle();
  EXPECT_EQ(window.fake()->calls(), (Entries{"setDecodingThreads:8"}));
}

TEST_F(EnginePlayback, PlaylistThumbnailsAreAskedOncePerPathAndPosition) {
  const std::string path = makeMediaFile("thumb.mp4");
  window.engine()->requestPlaylistThumbnail(path, 60000);
  window.engine()->requestPlaylistThumbnail(path, 60000);
  window.engine()->requestPlaylistThumbnail(path, 30000);
  window.engine()->requestPlaylistThumbnail("/no/such/file.mp4", 60000);
  ASSERT_TRUE(window.fake());
  EXPECT_TRUE(settleUntil([&] {
    const auto calls = window.fake()->calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("requestPlaylistThumbnail", 0) == 0; }) >= 2;
  }));
  settle();
  const auto calls = window.fake()->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "requestPlaylistThumbnail:" + path + ":60000"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "requestPlaylistThumbnail:" + path + ":30000"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "requestPlaylistThumbnail:/no/such/file.mp4:60000"), 0)
      << "an unreadable file is not asked for";
  EXPECT_EQ(window.box->playlistThumbnailReqCache().at("/no/such/file.mp4"), std::vector<int32_t>{60000});
}

TEST_F(EnginePlayback, TerminationStopsTheSource) {
  playFile("terminate.mp4");
  journal().clear();
  window.box->boxWillAppTerminate();
  EXPECT_EQ(journal(), (Entries{"willStop:0", "didStop:0"}));
}
