// The whole player under an X server with subtitles as a user meets them: a file beside the clip
// with the clip's name shows by itself, the delay keys reach the engine, a search asked for by
// key answers with a notice, and the context menu's second track changes the drawn text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <QImage>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

std::optional<std::string> run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  if (::pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Pixels of the colour's kind ('r' red, 'g' green) in the lower half of the window.
int textPixels(const std::string& screenshot, const zqtest::WindowRect& window, char kind) {
  QImage image(QString::fromStdString(screenshot));
  if (image.isNull()) return -1;
  int count = 0;
  for (int y = window.y + window.height / 2; y < window.y + window.height && y < image.height(); ++y)
    for (int x = window.x; x < window.x + window.width && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const bool red = qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
      const bool green = qGreen(p) > 150 && qRed(p) < 90 && qBlue(p) < 90;
      if ((kind == 'r' && red) || (kind == 'g' && green)) ++count;
    }
  return count;
}

std::string cue(const std::string& colour, const std::string& text) {
  return "1\n00:00:00,200 --> 00:00:59,000\n<font color=\"" + colour + "\">" + text + "</font>\n\n";
}

bool makeClip(const std::filesystem::path& clip, const std::vector<std::filesystem::path>& tracks) {
  std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=640x360:r=25:d=60";
  for (const auto& track : tracks) command += " -i '" + track.string() + "'";
  command += " -map 0:v";
  for (size_t i = 0; i < tracks.size(); ++i) command += " -map " + std::to_string(i + 1) + ":s";
  command += " -c:v libx264 -preset veryfast -pix_fmt yuv420p";
  if (!tracks.empty()) command += " -c:s srt";
  command += " '" + clip.string() + "'";
  return std::system(command.c_str()) == 0;
}

// The engine's own log files of the run.
std::string engineLog(const PlayerSandbox& box) {
  std::string text;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(box.root() / "cache" / "Corvex", ec))
    text += zqtest::readFile(entry.path());
  return text;
}

bool focusWindow(const PlayerSandbox& box, pid_t pid, zqtest::WindowRect* rect) {
  if (!zqtest::waitFor([&] { return zqtest::fittedWindow(box, pid, rect) && rect->width > 0; })) return false;
  const bool focused = zqtest::waitFor([&] {
    const auto ids = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    if (!ids || ids->empty()) return false;
    std::istringstream lines(*ids);
    for (std::string id; std::getline(lines, id);) {
      const auto shape = run("xdotool getwindowgeometry --shell " + id);
      if (shape && shape->find("WIDTH=" + std::to_string(rect->width)) != std::string::npos)
        return run("timeout 5 xdotool windowfocus --sync " + id).has_value();
    }
    return false;
  });
  return focused && zqtest::pointerTo(rect->x + rect->width / 2, rect->y + rect->height / 2, false);
}

void endPlayer(pid_t player) {
  ::kill(player, SIGTERM);
  int status = 0;
  zqtest::waitExit(player, &status);
}

bool seesText(pid_t player, const PlayerSandbox& box, char kind, int* count) {
  const std::string shot = (box.root() / "screen.png").string();
  zqtest::WindowRect window;
  if (!zqtest::findWindow(player, &window) || !zqtest::saveScreen(shot)) return false;
  *count = textPixels(shot, window, kind);
  return *count > 50;
}

TEST(PlayerSubtitleUI, ASameNameFileShowsByItselfAndTheKeysStepItsDelay) {
  PlayerSandbox box;
  const auto clip = box.root() / "Film.mkv";
  ASSERT_TRUE(makeClip(clip, {})) << "ffmpeg could not make the clip";
  std::ofstream(box.root() / "Film.srt") << cue("#FF0000", "Red words beside the film");
  // Simplified Chinese: the A key searches online (no service answers here, so nothing is found).
  pid_t player = zqtest::startPlayer(box, {clip.string()}, {{"LANGUAGE", "zh_CN"}, {"LANG", "zh_CN.UTF-8"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("load samename subtitles success: index(0)"); })) << box.log();
  int red = 0;
  EXPECT_TRUE(zqtest::waitFor([&] { return seesText(player, box, 'r', &red); }))
      << "the same-name file is not on the screen: " << red << " red pixels";

  zqtest::WindowRect window;
  ASSERT_TRUE(focusWindow(box, player, &window));
  ASSERT_TRUE(zqtest::pressKey("e"));
  EXPECT_TRUE(zqtest::waitFor([&] { return engineLog(box).find("subtitle delay 500 ms") != std::string::npos; }))
      << engineLog(box);
  ASSERT_TRUE(zqtest::pressKey("e"));
  ASSERT_TRUE(zqtest::pressKey("q"));
  ASSERT_TRUE(zqtest::pressKey("e"));
  EXPECT_TRUE(zqtest::waitFor([&] { return engineLog(box).find("subtitle delay 1000 ms") != std::string::npos; }));
  ASSERT_TRUE(zqtest::pressKey("w"));
  EXPECT_TRUE(zqtest::waitFor([&] { return engineLog(box).find("subtitle delay 0 ms") != std::string::npos; }));

  ASSERT_TRUE(zqtest::pressKey("a"));
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("show notification: kSubTitleDownloadFailIdentifier-"); }))
      << box.log();
  endPlayer(player);
}

TEST(PlayerSubtitleUI, TheContextMenusSecondTrackChangesTheDrawnText) {
  PlayerSandbox box;
  // The tracks' sources stay out of the clip's folder, so only the clip's own two tracks are listed.
  std::filesystem::create_directories(box.root() / "sources");
  const auto red = box.root() / "sources" / "red.srt";
  const auto green = box.root() / "sources" / "green.srt";
  std::ofstream(red) << cue("#FF0000", "Red words of the first track");
  std::ofstream(green) << cue("#00FF00", "Green words of the second track");
  const auto clip = box.root() / "tracks.mkv";
  ASSERT_TRUE(makeClip(clip, {red, green})) << "ffmpeg could not make the clip";
  pid_t player = zqtest::startPlayer(box, {clip.string()}, {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("load inner subtitles success"); })) << box.log();
  int count = 0;
  ASSERT_TRUE(zqtest::waitFor([&] { return seesText(player, box, 'r', &count); })) << count << " red pixels";

  zqtest::WindowRect window;
  ASSERT_TRUE(focusWindow(box, player, &window));
  ASSERT_TRUE(run("xdotool click 3").has_value());
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("show context menu: "); })) << box.log();
  // The entry's place among the shown entries, from the menu's own log line.
  const std::string log = box.log();
  const auto at = log.rfind("show context menu: ") + std::string("show context menu: ").size();
  std::istringstream listed(log.substr(at, log.find('\n', at) - at));
  std::vector<std::string> entries;
  for (std::string entry; std::getline(listed, entry, ',');) entries.push_back(entry);
  const auto place = std::find(entries.begin(), entries.end(), "subtitle") - entries.begin();
  ASSERT_LT(place, static_cast<long>(entries.size())) << log.substr(at, 200);
  // The pointer walks the menus as a user's would: onto "subtitle", onto its track list, onto the
  // second track, and clicks there. Each menu is the window that was not there before.
  std::vector<zqtest::WindowRect> known = {window};
  auto newMenu = [&](zqtest::WindowRect* menu) {
    return zqtest::waitFor([&] {
      for (const auto& rect : zqtest::windowsOf(player)) {
        const bool seen = std::any_of(known.begin(), known.end(), [&](const zqtest::WindowRect& k) {
          return k.x == rect.x && k.y == rect.y && k.width == rect.width && k.height == rect.height;
        });
        if (!seen && rect.height > 0) {
          *menu = rect;
          known.push_back(rect);
          return true;
        }
      }
      return false;
    });
  };
  auto entryAt = [](const zqtest::WindowRect& menu, double index, double count, bool click) {
    return zqtest::pointerTo(menu.x + menu.width / 3, menu.y + static_cast<int>(menu.height * (index + 0.5) / count), click);
  };
  zqtest::WindowRect top, tracksMenu, trackList;
  ASSERT_TRUE(newMenu(&top));
  ASSERT_TRUE(entryAt(top, static_cast<double>(place), static_cast<double>(entries.size()), false));
  ASSERT_TRUE(newMenu(&tracksMenu));
  // A track shows, so the track list comes with the three delay entries below it.
  ASSERT_TRUE(entryAt(tracksMenu, 0, 4, false));
  ASSERT_TRUE(newMenu(&trackList));
  ASSERT_TRUE(entryAt(trackList, 2, 3, false));
  // The click once the entry under the pointer has been seen by the menu.
  ASSERT_TRUE(entryAt(trackList, 2.1, 3, false));
  ASSERT_TRUE(zqtest::windowsOf(player).size() >= 4);
  ASSERT_TRUE(run("xdotool click 1").has_value());
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("play engine switch subtitle to index:1"); })) << box.log().substr(box.log().find("show context menu"));
  EXPECT_TRUE(zqtest::waitFor([&] { return engineLog(box).find("first subtitle track 1") != std::string::npos; }));
  // The pointer leaves the lower half, where it would wake the controls over the subtitles.
  zqtest::pointerTo(window.x + window.width / 2, window.y + window.height / 4, false);
  EXPECT_TRUE(zqtest::waitFor([&] { return seesText(player, box, 'g', &count); })) << count << " green pixels";
  EXPECT_FALSE(seesText(player, box, 'r', &count)) << "the first track still shows: " << count << " red pixels";
  endPlayer(player);
}

}  // namespace
