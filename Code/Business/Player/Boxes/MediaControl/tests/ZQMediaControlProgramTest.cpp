// The whole program on a private session bus, seen from the desktop's side through gdbus: after the
// list advanced by itself to its next clip, the published state, track and position are that clip's,
// and the desktop's play/pause toggle pauses it, then plays it again.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

std::filesystem::path makeClip(const PlayerSandbox& box, const std::string& name, int seconds) {
  const auto clip = box.root() / name;
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=" + std::to_string(seconds) +
      " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
      " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

const char* kName = "org.mpris.MediaPlayer2.QuorvelPlayerForMac";

std::string gdbus(const std::vector<std::string>& tail) {
  std::vector<std::string> argv = {"gdbus", "call", "--session", "--dest", kName, "--object-path", "/org/mpris/MediaPlayer2"};
  argv.insert(argv.end(), tail.begin(), tail.end());
  return zqtest::runProgram(argv).value_or("");
}

std::string property(const std::string& name) {
  return gdbus({"--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", name});
}

bool call(const std::string& method) { return !gdbus({"--method", "org.mpris.MediaPlayer2.Player." + method}).empty(); }

bool statusIs(const std::string& status) { return property("PlaybackStatus").find("'" + status + "'") != std::string::npos; }

long long positionNow() {
  std::smatch m;
  const std::string text = property("Position");
  return std::regex_search(text, m, std::regex(R"(int64 (-?\d+))")) ? std::stoll(m[1]) : -1;
}

}  // namespace

TEST(MediaControlProgram, AfterAnAutomaticAdvanceTheDesktopSeesAndTogglesThePlayingClip) {
  PlayerSandbox box;
  std::filesystem::create_directories(box.root() / "media");
  const auto first = makeClip(box, "media/first.mp4", 2);
  const auto second = makeClip(box, "media/second.mp4", 40);
  ASSERT_FALSE(first.empty() || second.empty()) << "ffmpeg could not make the clips";
  // The folder list (the stored JSON text "2") played in list-repeat mode (mode 2): the clip after the
  // first one is its neighbour in the folder.
  box.writeDefaults(R"({"ListStyleCacheKey": {"$data": "IjIi"}, "kZQPlayerModeCacheKey": {"$data": "eyJtb2RlIjoyLCJuYW1lIjoiIiwiaWNvbiI6IiJ9"}})");
  pid_t player = zqtest::startPlayer(box, {first.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);

  // The first clip ends and the list moves on to the second by itself.
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onPlayingEnded"); })) << box.log();
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "[EngineBox]onVideoHeader") >= 2; })) << box.log();

  EXPECT_TRUE(zqtest::waitFor([] { return statusIs("Playing"); })) << property("PlaybackStatus");
  const std::string metadata = property("Metadata");
  EXPECT_NE(metadata.find("second.mp4"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("mpris:length"), std::string::npos) << metadata;
  // The position runs on while the clip plays.
  const long long early = positionNow();
  EXPECT_GE(early, 0);
  EXPECT_TRUE(zqtest::waitFor([&] { return positionNow() > early; })) << "the position stays at " << early;

  ASSERT_TRUE(call("PlayPause"));
  EXPECT_TRUE(zqtest::waitFor([] { return statusIs("Paused"); })) << property("PlaybackStatus");
  // Paused, the position holds.
  const long long held = positionNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(positionNow(), held);

  ASSERT_TRUE(call("PlayPause"));
  EXPECT_TRUE(zqtest::waitFor([] { return statusIs("Playing"); })) << property("PlaybackStatus");
  EXPECT_TRUE(zqtest::waitFor([&] { return positionNow() > held; })) << "playback did not go on";

  ::kill(player, SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(player, &status));
}
