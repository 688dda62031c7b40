// The whole program on one file of a folder of media: the folder's entries join the playlist, but
// nothing of them is read before the opened file's first picture is on screen; once the panel is
// shown, every entry gets its duration, the sound-only one too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;
namespace fs = std::filesystem;

bool make(const std::string& args, const fs::path& out) {
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// Starts the player with its standard error in a file, where the engine writes its own lines.
pid_t startCapturingErrors(const PlayerSandbox& box, const fs::path& file, const fs::path& errors) {
  const int saved = ::dup(2);
  const int fd = ::open(errors.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  if (saved < 0 || fd < 0) return -1;
  ::dup2(fd, 2);
  const pid_t player = zqtest::startPlayer(box, {file.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ::dup2(saved, 2);
  ::close(fd);
  ::close(saved);
  return player;
}

// The stored playlist's text, once every entry of the folder has a duration there.
bool allDurationsStored(const PlayerSandbox& box, const std::vector<std::string>& names) {
  std::string list = zqtest::readFile(box.root() / "config/org.quorvel.QuorvelPlayerForMac/PlayList.json");
  list.erase(std::remove_if(list.begin(), list.end(), [](char c) { return c == ' ' || c == '\n'; }), list.end());
  for (const auto& name : names) {
    const auto at = list.find("\"fileName\":\"" + name + "\"");
    if (at == std::string::npos) return false;
    const auto begin = list.rfind('{', at), end = list.find('}', at);
    const auto duration = list.find("\"duration\":", begin);
    if (duration == std::string::npos || duration > end) return false;
    const char first = list[duration + 11];
    if (first < '1' || first > '9') return false;  // missing, zero or negative
  }
  return true;
}

TEST(PlayListProgram, TheFolderBesideAnOpenedFileIsReadOnlyAfterTheFirstPictureAndStillGetsItsDurations) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  const std::string clip = "-f lavfi -i testsrc2=size=320x240:rate=25:d=20 -f lavfi -i sine=frequency=440:duration=20 "
                           "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest";
  ASSERT_TRUE(make(clip, folder / "a.mp4"));
  ASSERT_TRUE(make(clip, folder / "b.mp4"));
  ASSERT_TRUE(make(clip, folder / "c.mkv"));
  ASSERT_TRUE(make("-f lavfi -i sine=frequency=660:duration=4 -c:a libmp3lame", folder / "d.mp3"));

  const fs::path errors = box.root() / "errors.txt";
  pid_t player = startCapturingErrors(box, folder / "a.mp4", errors);
  ASSERT_GT(player, 0);
  const std::string firstPicture = "Session, first picture shown";
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::readFile(errors).find(firstPicture) != std::string::npos; }))
      << zqtest::readFile(errors);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  const std::string early = zqtest::readFile(errors);
  EXPECT_EQ(early.find("getOneFileInfo"), std::string::npos) << "an entry was read while the panel was closed";
  EXPECT_EQ(early.find("thumbnail,"), std::string::npos);

  // The D key shows the playlist panel: its rows ask for their entries.
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::findWindow(player, &window); }));
  ASSERT_TRUE(zqtest::waitFor([&] {
    const auto id = zqtest::runShell("xdotool search --onlyvisible --pid " + std::to_string(player) + " | head -1");
    return id && !id->empty() && zqtest::runShell("timeout 5 xdotool windowfocus --sync " + *id).has_value();
  }));
  ASSERT_TRUE(zqtest::pointerTo(window.x + window.width / 2, window.y + window.height / 2, false));
  ASSERT_TRUE(zqtest::waitFor([&] {
    if (allDurationsStored(box, {"a.mp4", "b.mp4", "c.mkv", "d.mp3"})) return true;
    const std::string text = zqtest::readFile(errors);
    if (text.find("getOneFileInfo") == std::string::npos) zqtest::pressKey("d");  // until the panel opens
    return false;
  })) << zqtest::readFile(box.root() / "config/org.quorvel.QuorvelPlayerForMac/PlayList.json");
  const std::string all = zqtest::readFile(errors);
  EXPECT_LT(all.find(firstPicture), all.find("getOneFileInfo"));

  ::kill(player, SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(player, &status));
}

}  // namespace
