// The whole program under the test's X server: a file given on the command line plays in the
// first window's canvas (a screenshot shows the clip's colours upright, on both canvas paths) and
// its sound reaches SDL2's disk driver; an undecodable file ends in the failure's alert and stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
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
  // The window fits itself to the picture, centred on the 1600 x 1000 screen: its centre is the video's.
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, player, &window); })) << box.log();
  const auto shot = box.root() / "screen.png";
  QColor centre;
  const bool red = zqtest::waitFor([&] {
    if (!zqtest::saveScreen(shot.string())) return false;
    QImage screen(QString::fromStdString(shot.string()));
    if (screen.isNull()) return false;
    centre = screen.pixelColor(window.x + window.width / 2, window.y + window.height / 2 + 10);
    return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
  });
  if (const char* keep = ::getenv("ZQ_ENGINE_SCREENSHOT"); keep && *keep) std::filesystem::copy_file(
      shot, keep, std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(red) << "the clip's red is on screen, not " << centre.name().toStdString();

  endPlayer(player);
  EXPECT_FALSE(box.logHas("[EngineBox]onPlayFailed")) << box.log();
}

// Both ways the canvas reaches the screen show the picture upright and in its colours: a clip red
// above and blue below, drawn through the composed OpenGL widget and through the read-back image.
TEST(EngineProgram, BothCanvasPathsShowThePictureUpright) {
  for (const char* path : {"gl", "offscreen"}) {
    SCOPED_TRACE(path);
    PlayerSandbox box;
    const auto clip = box.root() / "red-over-blue.mp4";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=320x240:r=25:d=6 "
        "-vf drawbox=x=0:y=120:w=320:h=120:color=blue:t=fill -c:v libx264 -pix_fmt yuv420p '" +
        clip.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg could not make the clip";
    pid_t player = zqtest::startPlayer(box, {clip.string()}, {{"QUORVEL_CANVAS", path}});
    ASSERT_GT(player, 0);
    zqtest::WindowRect window;
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, player, &window); })) << box.log();
    const auto shot = box.root() / "screen.png";
    QColor upper, lower;
    const bool upright = zqtest::waitFor([&] {
      if (!zqtest::saveScreen(shot.string())) return false;
      QImage screen(QString::fromStdString(shot.string()));
      if (screen.isNull()) return false;
      const int x = window.x + window.width / 2;
      upper = screen.pixelColor(x, window.y + window.height * 3 / 10);
      lower = screen.pixelColor(x, window.y + window.height * 7 / 10);
      return upper.red() > 200 && upper.blue() < 60 && lower.blue() > 200 && lower.red() < 60;
    });
    EXPECT_TRUE(upright) << "red above and blue below, not " << upper.name().toStdString() << " over "
                         << lower.name().toStdString();
    endPlayer(player);
  }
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

namespace {

// A stall for want of data (a loaded machine) is reported when it happens, however long the clip: such
// lines follow the machine's load more than the playback's length, and may come a few times more.
bool followsTheMachine(const std::string& line) {
  return line.find("Buffering") != std::string::npos || line.find("Buffered") != std::string::npos ||
         line.find("handleBuffering") != std::string::npos;
}

// The lines of the player's day log and of the engine's log, time stamps off and numbers made "N".
std::map<std::string, int> playbackLogLines(const PlayerSandbox& box, int* total) {
  std::string text = box.log();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(box.root() / "cache" / "Corvex", ec))
    text += "\n" + zqtest::readFile(entry.path());
  const std::regex stamp(R"(^(\[[a-z]\]\[[0-9: -]+\]|\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3} ))");
  const std::regex number(R"([0-9a-fx]*[0-9][0-9a-fx]*)");
  std::map<std::string, int> counts;
  *total = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (!followsTheMachine(line)) ++*total;
    // The sandbox's folder name differs from run to run.
    for (size_t at; (at = line.find(box.root().string())) != std::string::npos;)
      line.replace(at, box.root().string().size(), "ROOT");
    ++counts[std::regex_replace(std::regex_replace(line, stamp, ""), number, "N")];
  }
  return counts;
}

}  // namespace

// A clip three times as long brings no more of any log line: nothing is logged per frame or per progress tick.
TEST(EngineProgram, APlaybackLogsNothingPerFrameOrTick) {
  std::map<std::string, int> counts[2];
  int totals[2] = {0, 0};
  const double seconds[2] = {1.5, 4.5};
  for (int i = 0; i < 2; ++i) {
    PlayerSandbox box;
    const std::string clip = (box.root() / "clip.mp4").string();
    const std::string d = std::to_string(seconds[i]);
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:d=" +
                           d + " -f lavfi -i sine=frequency=440:duration=" + d +
                           " -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" + clip + "'")
                              .c_str()),
              0);
    pid_t player = zqtest::startPlayer(box, {clip}, {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(player, 0);
    EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onPlayingEnded"); })) << box.log();
    endPlayer(player);
    counts[i] = playbackLogLines(box, &totals[i]);
  }
  ASSERT_GT(totals[0], 0);
  // On failure, the lines the longer clip brought more of, or fewer.
  std::string grown;
  for (const auto& [line, count] : counts[1]) {
    auto it = counts[0].find(line);
    const int before = it == counts[0].end() ? 0 : it->second;
    if (count != before) grown += std::to_string(before) + " -> " + std::to_string(count) + ": " + line + "\n";
  }
  // A stop that finds no engine yet logs nothing: whether the stop before the first play finds one
  // depends on whether the window became key first. Each stop more in the longer run may bring its lines.
  const std::string stopLine = "[EngineBox]call player stop";
  const int moreStops = std::max(0, counts[1][stopLine] - counts[0][stopLine]);
  constexpr int kLinesPerStop = 12;
  EXPECT_LE(totals[1], totals[0] + 8 + moreStops * kLinesPerStop) << grown;
  for (const auto& [line, count] : counts[1]) {
    auto it = counts[0].find(line);
    EXPECT_LE(count, (it == counts[0].end() ? 0 : it->second) + (followsTheMachine(line) ? 4 : 1)) << line;
  }
}

TEST(EngineProgram, AMissingFileIsRefusedBeforeItReachesTheEngine) {
  PlayerSandbox box;
  const auto missing = box.root() / "not-there.mp4";
  pid_t player = zqtest::startPlayer(box, {missing.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[OpenFileBox]no such file"); })) << box.log();
  EXPECT_FALSE(box.logHas("[EngineBox]onVideoHeader"));
  endPlayer(player);
}
