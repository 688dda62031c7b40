// The media keys of player windows seen from the desktop's side of the session bus: what the
// MPRIS object publishes, which calls reach which window's playback, and how the playback events
// of the windows move the published state.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <functional>

#include "MediaControlTestSupport.h"
#include "MprisPeer.h"
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"

namespace {

using Strings = std::vector<std::string>;

QString status(MprisPeer& peer) { return peer.property(MprisPeer::kPlayer, "PlaybackStatus").toString(); }

// Waits for the next PlaybackStatus announcement after the first `seen` changes and returns it.
QString nextAnnouncedStatus(MprisPeer& peer, size_t seen) {
  for (size_t at = seen;; ++at) {
    if (!peer.waitForChanges(at)) return "<none>";
    if (peer.changes[at].contains("PlaybackStatus")) return peer.changes[at].value("PlaybackStatus").toString();
  }
}

TEST(MediaControlBus, AFreshWindowPublishesThatNothingPlays) {
  MediaWindow w(true);
  MprisPeer peer;
  EXPECT_TRUE(peer.nameOwned());

  const QString xml = peer.introspect();
  EXPECT_TRUE(xml.contains("interface name=\"org.mpris.MediaPlayer2\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("interface name=\"org.mpris.MediaPlayer2.Player\"")) << xml.toStdString();

  struct Expect {
    const char* interface;
    const char* name;
    QVariant value;
  };
  const std::vector<Expect> expected = {
      {MprisPeer::kRoot, "Identity", QString("QuorvelPlayerForMac")},
      {MprisPeer::kRoot, "CanQuit", false},
      {MprisPeer::kRoot, "CanRaise", false},
      {MprisPeer::kRoot, "HasTrackList", false},
      {MprisPeer::kRoot, "SupportedUriSchemes", QStringList()},
      // A loaded window starts the state afresh, whatever plays.
      {MprisPeer::kPlayer, "PlaybackStatus", QString("Stopped")},
      {MprisPeer::kPlayer, "Position", qlonglong(0)},
      {MprisPeer::kPlayer, "CanPlay", true},
      {MprisPeer::kPlayer, "CanPause", true},
      {MprisPeer::kPlayer, "CanControl", true},
      {MprisPeer::kPlayer, "CanSeek", false},
      {MprisPeer::kPlayer, "CanGoNext", false},
      {MprisPeer::kPlayer, "CanGoPrevious", false},
  };
  for (const auto& e : expected) {
    const QVariant value = peer.property(e.interface, e.name);
    EXPECT_TRUE(value.isValid()) << e.name;
    EXPECT_EQ(value, e.value) << e.name << ": " << value.toString().toStdString();
  }
  // Nothing plays: the track is the bus's "no track", without a title or length.
  const QVariantMap metadata = peer.property(MprisPeer::kPlayer, "Metadata").toMap();
  EXPECT_TRUE(metadata.contains("mpris:trackid"));
  EXPECT_FALSE(metadata.contains("xesam:title"));
  EXPECT_FALSE(metadata.contains("mpris:length"));
}

TEST(MediaControlBus, PlayAndPauseCallsReachThePlayback) {
  struct Case {
    const char* name;
    bool playing;                           // the window before the call
    zq::platform::NowPlayingPlaybackState published;  // what the desktop was last told
    QString method;
    QVariantList arguments;
    Strings engineHeard;
    bool playingAfter;
    QString statusAfter;
  };
  using State = zq::platform::NowPlayingPlaybackState;
  const QVariantList noArguments;
  const std::vector<Case> cases = {
      {"play resumes a paused window", false, State::paused, "Play", noArguments, {"pausePlay:0"}, true, "Playing"},
      {"pause pauses a playing window", true, State::playing, "Pause", noArguments, {"pausePlay:1"}, false, "Paused"},
      {"pause on a paused window does nothing", false, State::paused, "Pause", noArguments, {}, false, "Paused"},
      {"play on a playing window does nothing", true, State::playing, "Play", noArguments, {}, true, "Playing"},
      {"the toggle pauses what is said to play", true, State::playing, "PlayPause", noArguments, {"pausePlay:1"}, false, "Paused"},
      {"the toggle plays what is said to be paused", false, State::paused, "PlayPause", noArguments, {"pausePlay:0"}, true, "Playing"},
      {"the toggle plays what is said to be stopped", false, State::stopped, "PlayPause", noArguments, {"pausePlay:0"}, true, "Playing"},
      {"stop is not served", true, State::playing, "Stop", noArguments, {}, true, "Playing"},
      {"next is not served", true, State::playing, "Next", noArguments, {}, true, "Playing"},
      {"previous is not served", true, State::playing, "Previous", noArguments, {}, true, "Playing"},
      {"seeking is not offered", true, State::playing, "Seek", {QVariant::fromValue(qlonglong(5000000))}, {}, true, "Playing"},
      {"positioning is not offered", true, State::playing, "SetPosition",
       {QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")), QVariant::fromValue(qlonglong(0))}, {}, true, "Playing"},
  };
  for (const auto& c : cases) {
    MediaWindow w(c.playing);
    zq::platform::NowPlayingInfoCenter::defaultCenter().setPlaybackState(c.published);
    MprisPeer peer;
    EXPECT_EQ(peer.call(c.method, c.arguments), QString()) << c.name;
    EXPECT_EQ(w.pauseCalls(), c.engineHeard) << c.name;
    EXPECT_EQ(w.playing(), c.playingAfter) << c.name;
    EXPECT_EQ(status(peer), c.statusAfter) << c.name;
  }
}

TEST(MediaControlBus, OneKeyPressReachesEveryWindowStillOpen) {
  MediaWindow first(true);
  MediaWindow second(true);
  auto closed = std::make_unique<MediaWindow>(true);
  closed->box.reset();  // the window's boxes are gone; its handlers stay behind and find nothing
  MprisPeer peer;

  EXPECT_EQ(peer.call("Pause"), QString());
  EXPECT_EQ(first.pauseCalls(), Strings{"pausePlay:1"});
  EXPECT_EQ(second.pauseCalls(), Strings{"pausePlay:1"});
  EXPECT_TRUE(closed->pauseCalls().empty());
  EXPECT_EQ(status(peer), "Paused");

  EXPECT_EQ(peer.call("Play"), QString());
  EXPECT_EQ(first.pauseCalls(), (Strings{"pausePlay:1", "pausePlay:0"}));
  EXPECT_EQ(second.pauseCalls(), (Strings{"pausePlay:1", "pausePlay:0"}));
  EXPECT_TRUE(closed->pauseCalls().empty());
  EXPECT_EQ(status(peer), "Playing");
}

TEST(MediaControlBus, PlaybackEventsAreAnnounced) {
  struct Step {
    const char* name;
    std::function<void(ZQPlayerEngineBoxEvent&)> event;
    QString status;
  };
  // Each step changes the status, so each must be announced with its new value.
  const std::vector<Step> steps = {
      {"resumed", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); }, "Playing"},
      {"paused", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(true); }, "Paused"},
      {"resumed again", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); }, "Playing"},
      {"ended", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); }, "Stopped"},
      {"resumed after the end", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); }, "Playing"},
      {"stopped", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); }, "Stopped"},
      {"resumed after the stop", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); }, "Playing"},
      {"failed", [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(true); }, "Stopped"},
  };
  MediaWindow w(false);
  MprisPeer peer;
  for (const auto& step : steps) {
    const size_t seen = peer.changes.size();
    w.notify(step.event);
    EXPECT_EQ(nextAnnouncedStatus(peer, seen), step.status) << step.name;
    EXPECT_EQ(status(peer), step.status) << step.name;
  }

  // A stop after the end changes nothing the desktop sees: the next announcement is the resumption.
  w.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); });
  const size_t seen = peer.changes.size();
  w.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); });
  w.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); });
  EXPECT_EQ(nextAnnouncedStatus(peer, seen), "Playing");
}

TEST(MediaControlBus, TheLastWindowToWriteWins) {
  MediaWindow first(false);
  MprisPeer peer;
  first.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); });
  EXPECT_EQ(status(peer), "Playing");

  // A window opened while the first plays starts the state afresh.
  const size_t seen = peer.changes.size();
  MediaWindow second(false);
  EXPECT_EQ(nextAnnouncedStatus(peer, seen), "Stopped");
  EXPECT_EQ(status(peer), "Stopped");

  // The first window's next change is published again.
  first.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(true); });
  EXPECT_EQ(status(peer), "Paused");
  // Another window's end overrides it, although the first is merely paused.
  second.notify([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); });
  EXPECT_EQ(status(peer), "Stopped");
}

}  // namespace
