// A subtitle style change on a paused picture, in the whole program under a window manager: the
// height slider of the media settings' Subtitles tab, dragged by the pointer, raises the red text on
// the screen at once, while the picture stays paused.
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

class SubtitleStyleDesktop : public zqtest::DesktopTest {};

// The top row of red text pixels in the window left of x (the media settings cover the rest); -1 when none.
int redTop(const QImage& screen, const zqtest::WindowRect& w, int rightOf) {
  const auto red = zqtest::redTextIn(screen, w.x, w.y, std::min(rightOf, w.x + w.width), w.y + w.height);
  return red.any() ? red.top : -1;
}


TEST_P(SubtitleStyleDesktop, TheHeightSliderMovesThePausedSubtitle) {
  PlayerSandbox box;
  const fs::path clip = box.root() / "clip.mp4";
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=640x360:r=25:d=60 "
                         "-f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                         "-c:a aac -shortest '" + clip.string() + "'").c_str()),
            0);
  std::ofstream(box.root() / "clip.srt") << "1\n00:00:00,200 --> 00:00:59,000\n<font color=\"#FF0000\">Red words here</font>\n\n";
  DesktopUser user(box);
  ASSERT_GT(start(user, {clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &window); }));
  const auto first = user.report();
  ASSERT_TRUE(first && !first->windows.empty());
  ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));
  zqtest::ScreenGrab grab(box);
  const int wholeWidth = window.x + window.width;
  ASSERT_TRUE(zqtest::watchScreen([&] { return redTop(grab.grab(), window, wholeWidth) >= 0; })) << "the subtitle never showed";

  // Paused by the key: the bar's time then holds across reports a second and a half apart.
  ASSERT_TRUE(DesktopUser::key("space"));
  int wiggle = 0;
  ASSERT_TRUE(user.waitTimeHolds([&] {
    wiggle = (wiggle + 1) % 8;
    DesktopUser::moveTo(window.x + window.width / 3 + wiggle * 3, window.y + window.height / 3 + wiggle);
  })) << "Space did not pause";

  // The media settings' Subtitles tab, from the bar's button.
  const std::string tab = t("boxes.subtitle.subtitle");
  std::optional<ShownWidget> slider;
  for (int attempt = 0; attempt < 3 && !slider; ++attempt) {
    DesktopUser::moveTo(window.x + window.width / 2, window.y + window.height / 2);
    DesktopUser::moveTo(window.x + window.width / 2 + 20, window.y + window.height / 2 + 10);
    const auto button = user.waitWidget("mediaSettingButton", [](const ShownWidget& w) { return !w.has('h'); });
    ASSERT_TRUE(button) << "no media settings button";
    DesktopUser::moveTo(button->rect.centerX(), button->rect.centerY());
    DesktopUser::click(button->rect);
    for (int look = 0; look < 30 && !slider; ++look) {
      const auto now = user.report();
      if (!now) continue;
      if (const auto* s = now->widget("subtitleHeightSlider"); s && !s->has('h') && !s->has('p')) {
        slider = *s;
        break;
      }
      for (const auto& w : now->widgets)
        if (w.className == "ZQSegmentButton" && w.text == tab && !w.has('h')) DesktopUser::click(w.rect);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  ASSERT_TRUE(slider) << "the Subtitles tab shows no height slider";
  // The slider stands still once the panel has slid in.
  ASSERT_TRUE(user.waitReport([&](const WidgetReport& r) {
    const auto* s = r.widget("subtitleHeightSlider");
    if (!s) return false;
    const bool still = s->rect.x == slider->rect.x && s->rect.y == slider->rect.y;
    slider = *s;
    return still;
  }));
  const auto panel = user.report();
  ASSERT_TRUE(panel);
  // Only the part of the picture left of the panel is judged.
  int panelLeft = wholeWidth;
  for (const auto& w : panel->widgets)
    if (w.className == "ZQSegmentButton" && w.text == tab) panelLeft = std::min(panelLeft, w.rect.x - 40);
  panelLeft = std::min(panelLeft, slider->rect.x - 40);
  int before = -1;
  ASSERT_TRUE(zqtest::watchScreen([&] { return (before = redTop(grab.grab(), window, panelLeft)) >= 0; }))
      << "no subtitle beside the media settings";
  const std::string time = [&] {
    const auto r = user.report();
    const auto* w = r ? r->widget("playbackTimeText") : nullptr;
    return w ? w->text : std::string();
  }();

  const int y = slider->rect.centerY();
  ASSERT_TRUE(DesktopUser::drag(slider->rect.x + 4, y, slider->rect.x + slider->rect.width - 4, y));
  int after = -1;
  EXPECT_TRUE(zqtest::watchScreen([&] {
    after = redTop(grab.grab(), window, panelLeft);
    return after >= 0 && after < before - 40;
  })) << "the paused subtitle did not rise: top row " << before << " then " << after;
  user.shot(std::string("subtitle-height-paused-") + GetParam().name);
  const auto r = user.report();
  const auto* w = r ? r->widget("playbackTimeText") : nullptr;
  if (w && !time.empty()) EXPECT_EQ(w->text, time) << "the picture did not stay paused";
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, SubtitleStyleDesktop, testing::Values(zqtest::DesktopLanguage{"en", "en_US.UTF-8", "en.json"}),
                         zqtest::desktopLanguageName);

}  // namespace
