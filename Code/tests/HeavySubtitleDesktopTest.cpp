// Heavy subtitles in the whole program under a window manager: a 20 MB single-line SubRip cue, and an
// ASS track of 300 blurred events with a 20,000-point drawing, beside the clip and inside a Matroska
// file. While such a subtitle is due the window keeps answering real keys (Space pauses and resumes,
// as the bar's time shows), and the player's peak memory stays bounded.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "zqtest/DesktopUser.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

constexpr long kMemoryBoundKb = 1536L * 1024;  // 1.5 GB

bool ffmpeg(const std::string& args) {
  return std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y " + args).c_str()) == 0;
}

// One cue from 0.5 s to ten minutes whose single line is 20 MB long.
void writeHugeSrt(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "1\n00:00:00,500 --> 00:10:00,000\n";
  const std::string chunk = "Heavy words without an end ";
  for (size_t written = 0; written < 20u * 1024 * 1024; written += chunk.size()) out << chunk;
  out << "\n\n";
}

// 300 events due at once from 0.5 s, each blurred as much as the format allows, and a drawing of 20,000 points.
void writeHeavyAss(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n[V4+ Styles]\n"
         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
         "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
         "MarginV, Encoding\nStyle: Default,sans-serif,40,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,"
         "4,0,2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i)
    out << "Dialogue: " << i << ",0:00:00.50,0:10:00.00,Default,,0,0,0,,{\\blur1000\\be100\\bord50\\fs120\\pos("
        << random() % 384 << "," << random() % 288 << ")}Heavy words " << i << "\n";
  out << "Dialogue: 0,0:00:00.50,0:10:00.00,Default,,0,0,0,,{\\p1\\blur1000\\pos(0,0)}m 0 0";
  for (int i = 0; i < 20000; ++i) out << " l " << random() % 4000 << " " << random() % 3000;
  out << "\n";
}

long peakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

struct Case {
  const char* name;
  const char* subtitle;  // the fixture: "srt" or "ass"
  bool embedded;         // inside the clip's Matroska file, else a file of the clip's name beside it
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HeavySubtitleDesktop : public testing::TestWithParam<Case> {};

TEST_P(HeavySubtitleDesktop, TheWindowAnswersWhileItIsDueAndMemoryStaysBounded) {
  const Case c = GetParam();
  PlayerSandbox box;
  const fs::path media = box.root() / "media";
  fs::create_directories(media);
  const fs::path sub = media / (std::string("heavy.") + c.subtitle);
  if (std::string(c.subtitle) == "srt")
    writeHugeSrt(sub);
  else
    writeHeavyAss(sub);
  const std::string picture = "-f lavfi -i testsrc2=s=640x360:r=25:d=60 -f lavfi -i sine=frequency=440:duration=60 ";
  fs::path clip;
  if (c.embedded) {
    clip = media / "clip.mkv";
    ASSERT_TRUE(ffmpeg(picture + "-i '" + sub.string() + "' -map 0:v -map 1:a -map 2:s -c:v libx264 -preset ultrafast "
                       "-pix_fmt yuv420p -c:a aac -c:s " + (std::string(c.subtitle) == "srt" ? "copy" : "ass") + " '" +
                       clip.string() + "'"));
    fs::remove(sub);
  } else {
    clip = media / "clip.mp4";
    ASSERT_TRUE(ffmpeg(picture + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest '" + clip.string() + "'"));
    fs::rename(sub, media / (std::string("clip.") + c.subtitle));
  }

  DesktopUser user(box);
  ASSERT_GT(user.start({clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
  const pid_t pid = user.pid();
  // A player past any sane bound is stopped at once, so that the machine stays usable.
  std::atomic<bool> watching{true}, runaway{false};
  std::atomic<long> seenPeak{0};
  std::thread watchdog([&] {
    while (watching) {
      seenPeak = std::max(seenPeak.load(), peakMemoryKb(pid));
      if (seenPeak >= 2 * kMemoryBoundKb) {
        runaway = true;
        ::kill(pid, SIGKILL);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // On every way out: the peak so far (the figure to compare), and the watchdog stopped.
  struct Join {
    std::atomic<bool>& flag;
    std::thread& thread;
    std::atomic<long>& peak;
    const char* name;
    ~Join() {
      std::printf("peak memory of the player, %s: %ld kB\n", name, peak.load());
      flag = false;
      thread.join();
    }
  } join{watching, watchdog, seenPeak, c.name};
  auto bounded = [&] { return !runaway; };
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader") || !bounded(); })) << box.log();
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, pid, &window) || !bounded(); }));
  const auto first = user.report();
  ASSERT_TRUE(first && !first->windows.empty()) << "the window does not answer";
  DesktopUser::activate(first->windows.front().id);

  // The bar's time, shown while the pointer moves over the picture.
  int wiggle = 0;
  auto shownTime = [&]() -> std::optional<std::string> {
    if (!bounded()) return std::nullopt;
    wiggle = (wiggle + 1) % 8;
    DesktopUser::moveTo(window.x + window.width / 2 + wiggle * 3, window.y + window.height / 3 + wiggle);
    const auto r = user.report();
    const auto* time = r ? r->widget("playbackTimeText") : nullptr;
    if (!time || time->has('h') || time->text.empty()) return std::nullopt;
    return time->text;
  };
  // Waits until the time moves on from what it showed when asked.
  auto timeMoves = [&] {
    std::optional<std::string> from;
    return zqtest::waitFor([&] {
      const auto now = shownTime();
      if (!now) return !bounded();
      if (!from) from = now;
      return *now != *from;
    }) && bounded();
  };
  // Waits until the time holds still across reports a second and a half apart.
  auto timeHolds = [&] {
    std::optional<std::string> held;
    auto since = std::chrono::steady_clock::now();
    return zqtest::waitFor([&] {
      const auto now = shownTime();
      if (!now) return !bounded();
      if (!held || *now != *held) {
        held = now;
        since = std::chrono::steady_clock::now();
        return false;
      }
      return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1500);
    }) && bounded();
  };

  // Past the cue's start the clip plays on.
  ASSERT_TRUE(timeMoves()) << "the time does not move while the subtitle is due; peak " << peakMemoryKb(pid) << " kB";
  ASSERT_TRUE(timeMoves());
  ASSERT_TRUE(DesktopUser::key("space"));
  EXPECT_TRUE(timeHolds()) << "Space did not pause; peak " << peakMemoryKb(pid) << " kB";
  ASSERT_TRUE(DesktopUser::key("space"));
  EXPECT_TRUE(timeMoves()) << "Space did not resume; peak " << peakMemoryKb(pid) << " kB";

  ASSERT_FALSE(runaway) << "the player passed " << 2 * kMemoryBoundKb << " kB and was stopped";
  const long peak = std::max(seenPeak.load(), peakMemoryKb(pid));
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, kMemoryBoundKb);
  ::kill(pid, SIGTERM);
  int status = 0;
  if (!zqtest::waitExit(pid, &status)) ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeavySubtitleDesktop,
                         testing::Values(Case{"longLineBeside", "srt", false}, Case{"heavyAssBeside", "ass", false},
                                         Case{"heavyAssInside", "ass", true}, Case{"longLineInside", "srt", true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
