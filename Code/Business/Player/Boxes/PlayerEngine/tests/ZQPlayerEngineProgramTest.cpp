// The whole program under the test's X server: a file given on the command line plays in the
// first window's canvas (a screenshot after one second shows the clip's colour, not black) and
// its sound reaches SDL2's disk driver; an undecodable file ends in the failure's alert and stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QColor>
#include <QImage>

#include "zqtest/DamagedMedia.h"
#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

// A red picture with a 440 Hz tone, made by the ffmpeg command line.
std::filesystem::path makeClip(const PlayerSandbox& box) {
  const auto clip = box.root() / "red-tone.mp4";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=320x240:r=25:d=6 "
      "-f lavfi -i sine=frequency=440:duration=6 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
      clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

// Share of non-zero bytes: silence from the disk driver is all zeros.
double nonZeroShare(const std::string& bytes) {
  if (bytes.empty()) return 0;
  size_t nonZero = 0;
  for (char c : bytes) nonZero += c != 0;
  return double(nonZero) / double(bytes.size());
}

void endPlayer(pid_t player) {
  ::kill(player, SIGTERM);
  int status = 0;
  zqtest::waitExit(player, &status);
}

}  // namespace

TEST(EngineProgram, AFileOnTheCommandLinePlaysInTheCanvas) {
  PlayerSandbox box;
  const auto clip = makeClip(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  const auto sound = box.root() / "sound.raw";
  pid_t player = zqtest::startPlayer(box, {clip.string()},
                                     {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto shot = box.root() / "screen.png";
  ASSERT_TRUE(zqtest::saveScreen(shot.string()));
  if (const char* keep = ::getenv("ZQ_ENGINE_SCREENSHOT"); keep && *keep) std::filesystem::copy_file(
      shot, keep, std::filesystem::copy_options::overwrite_existing);

  // The window opens centred on the 1600 x 1000 screen; its centre is the video's centre.
  QImage screen(QString::fromStdString(shot.string()));
  ASSERT_FALSE(screen.isNull());
  const QColor centre = screen.pixelColor(screen.width() / 2, screen.height() / 2 + 40);
  EXPECT_GT(centre.red(), 200) << "the clip's red is on screen";
  EXPECT_LT(centre.green(), 60);
  EXPECT_LT(centre.blue(), 60);

  endPlayer(player);
  EXPECT_FALSE(box.logHas("[EngineBox]onPlayFailed")) << box.log();
}

TEST(EngineProgram, AFileOnTheCommandLineSoundsOnTheDiskDriver) {
  PlayerSandbox box;
  const auto clip = makeClip(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  const auto sound = box.root() / "sound.raw";
  pid_t player = zqtest::startPlayer(box, {clip.string()},
                                     {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}});
  ASSERT_GT(player, 0);
  EXPECT_TRUE(zqtest::waitFor([&] { return nonZeroShare(zqtest::readFile(sound)) > 0.1; }))
      << "the tone reached the audio device";
  endPlayer(player);
}

TEST(EngineProgram, AnUndecodableFileEndsInTheFailuresStop) {
  PlayerSandbox box;
  const auto broken = box.root() / "broken.mp4";
  std::ofstream(broken, std::ios::binary) << std::string(64 * 1024, '\x5a');
  pid_t player = zqtest::startPlayer(box, {broken.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onPlayFailed"); })) << box.log();
  // The failure is reported in an alert before the stop goes on; the user closes it with Return.
  zqtest::WindowRect alert;
  ASSERT_TRUE(zqtest::waitFor([&] {
    const auto windows = zqtest::windowsOf(player);
    if (windows.size() < 2) return false;
    alert = *std::min_element(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
      return a.width * a.height < b.width * b.height;
    });
    return true;
  })) << "no failure alert";
  ASSERT_TRUE(zqtest::pointerTo(alert.x + alert.width / 2, alert.y + alert.height / 2, false));
  ASSERT_TRUE(zqtest::pressKey("Return"));
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]call player stop"); })) << box.log();
  EXPECT_FALSE(box.logHas("[EngineBox]onVideoHeader"));
  endPlayer(player);
}

// A file cut short plays what it holds and then ends in the failure, like a file that cannot be read at all;
// cut before its first packet, it fails at once.
TEST(EngineProgram, AFileCutShortEndsInTheFailure) {
  PlayerSandbox box;
  const auto clip = makeClip(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  const std::string hevc = (box.root() / "hevc.mkv").string();
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:d=2 "
                         "-c:v libx265 -preset ultrafast -x265-params log-level=error '" + hevc + "'").c_str()),
            0);
  struct Cut {
    std::string source;
    zqtest::Damage damage;
  };
  for (const Cut& cut : {Cut{clip.string(), zqtest::Damage::FirstHalf}, Cut{hevc, zqtest::Damage::Head5K}}) {
    const auto damaged = box.root() / (std::string(zqtest::damageName(cut.damage)) + "-" +
                                       std::filesystem::path(cut.source).filename().string());
    ASSERT_TRUE(zqtest::writeDamagedCopy(cut.source, damaged.string(), cut.damage));
    std::filesystem::remove(box.logFile());
    pid_t player = zqtest::startPlayer(box, {damaged.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(player, 0);
    EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onPlayFailed"); }))
        << damaged << "\n" << box.log();
    EXPECT_FALSE(box.logHas("[EngineBox]onPlayingEnded")) << damaged;
    endPlayer(player);
  }
}

TEST(EngineProgram, AMissingFileIsRefusedBeforeItReachesTheEngine) {
  PlayerSandbox box;
  const auto missing = box.root() / "not-there.mp4";
  pid_t player = zqtest::startPlayer(box, {missing.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[OpenFileBox]nothing to open"); })) << box.log();
  EXPECT_FALSE(box.logHas("[EngineBox]onVideoHeader"));
  endPlayer(player);
}
