// Subtitles keep clear of the controls over the picture, in the whole program under a window
// manager: on a paused picture the red text stands above the shown control bar, goes back down
// when the bar hides, and stays whole left of the play list when the list slides in.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class SubtitleClearanceDesktop : public zqtest::DesktopTest {};



const ShownWidget* ofClass(const WidgetReport& r, const std::string& className) {
  for (const auto& w : r.widgets)
    if (w.className == className && !w.has('h')) return &w;
  return nullptr;
}

TEST_P(SubtitleClearanceDesktop, SubtitlesStayClearOfTheBarAndThePanel) {
  PlayerSandbox box;
  const fs::path clip = box.root() / "clip.mp4";
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=640x360:r=25:d=60 "
                         "-f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                         "-c:a aac -shortest '" + clip.string() + "'").c_str()),
            0);
  std::ofstream(box.root() / "clip.srt")
      << "1\n00:00:00,200 --> 00:00:59,000\n<font color=\"#FF0000\">Red words run along here</font>\n\n";
  DesktopUser user(box);
  ASSERT_GT(start(user, {clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &window); }));
  const auto first = user.report();
  ASSERT_TRUE(first && !first->windows.empty());
  ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));
  zqtest::ScreenGrab grab(box);
  const int wx1 = window.x + window.width, wy1 = window.y + window.height;
  auto redInWindow = [&] { return zqtest::redTextIn(grab.grab(), window.x, window.y, wx1, wy1); };
  ASSERT_TRUE(zqtest::watchScreen([&] { return redInWindow().any(); })) << "the subtitle never showed";

  // Paused by the key: the bar's time then holds across reports a second and a half apart.
  ASSERT_TRUE(DesktopUser::key("space"));
  int wiggle = 0;
  auto wake = [&] {
    wiggle = (wiggle + 1) % 8;
    DesktopUser::moveTo(window.x + window.width / 3 + wiggle * 3, window.y + window.height / 3 + wiggle);
  };
  ASSERT_TRUE(user.waitTimeHolds(wake)) << "Space did not pause";

  // The pointer moving over the picture shows the bar; the text stands whole above it.
  const auto barReport = user.waitReport([](const WidgetReport& r) { return ofClass(r, "ZQPlayerControlView") != nullptr; });
  ASSERT_TRUE(barReport) << "no control bar";
  const zqtest::ScreenRect bar = ofClass(*barReport, "ZQPlayerControlView")->rect;
  zqtest::RedText above, underBar;
  const bool clear = zqtest::watchScreen([&] {
    wake();
    const QImage screen = grab.grab();
    above = zqtest::redTextIn(screen, window.x, window.y, wx1, bar.y);
    underBar = zqtest::redTextIn(screen, bar.x, bar.y, bar.x + bar.width, bar.y + bar.height);
    return above.any() && !underBar.any();
  });
  user.shot(std::string("subtitle-clear-of-bar-") + GetParam().name);
  EXPECT_TRUE(clear) << "red text inside the shown bar (top " << bar.y << "): " << underBar.text() << "; above it "
                     << above.text();

  // At rest the bar fades out and the text goes back down.
  DesktopUser::moveTo(window.x + window.width / 2, window.y + window.height / 3);
  zqtest::RedText low;
  const bool lower = zqtest::watchScreen([&] {
    low = redInWindow();
    return low.any() && above.any() && low.bottom > above.bottom + 20;
  });
  user.shot(std::string("subtitle-bar-hidden-") + GetParam().name);
  EXPECT_TRUE(lower) << "the text did not go down with the bar hidden: " << above.text() << " then " << low.text();
  const zqtest::RedText whole = low.any() ? low : above;

  // The play list slides in by its key; the text stays whole left of it.
  ASSERT_TRUE(DesktopUser::key("d"));
  std::optional<zqtest::ScreenRect> last;
  const auto still = user.waitReport([&](const WidgetReport& r) {
    const auto* panel = ofClass(r, "ZQPlayerPlayListView");
    if (!panel) return false;
    const bool same = last && last->x == panel->rect.x && last->width == panel->rect.width;
    last = panel->rect;
    return same;
  });
  ASSERT_TRUE(still) << "the play list did not show";
  const zqtest::ScreenRect panel = ofClass(*still, "ZQPlayerPlayListView")->rect;
  zqtest::RedText beside, underPanel;
  const bool besidePanel = zqtest::watchScreen([&] {
    const QImage screen = grab.grab();
    beside = zqtest::redTextIn(screen, window.x, window.y, panel.x, wy1);
    underPanel = zqtest::redTextIn(screen, panel.x, panel.y, panel.x + panel.width, panel.y + panel.height);
    // Whole: as wide as before, and not running up to the panel's edge.
    return beside.any() && !underPanel.any() && beside.right < panel.x - 4 && std::abs(beside.width() - whole.width()) <= 8;
  });
  user.shot(std::string("subtitle-clear-of-panel-") + GetParam().name);
  EXPECT_TRUE(besidePanel) << "the text is not whole left of the play list (left edge " << panel.x << "): beside "
                           << beside.text() << ", under " << underPanel.text() << ", whole before " << whole.text();
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, SubtitleClearanceDesktop,
                         testing::Values(zqtest::DesktopLanguage{"en", "en_US.UTF-8", "en.json"}), zqtest::desktopLanguageName);

}  // namespace
