// The tool popover in the whole program under a window manager: opened by a click on the control bar's
// tool button over a dark picture, its Screenshot and Record GIF rows show their file icons at the rows'
// right ends. Judged by the screen's pixels inside each icon's place, in English and in Chinese.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class ToolIconsDesktop : public zqtest::DesktopTest {};

// Bright pixels inside the place: the icon's white strokes over the dark popover.
int brightPixels(const QImage& screen, const zqtest::ScreenRect& r) {
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (!screen.rect().contains(x, y)) continue;
      const QColor c = screen.pixelColor(x, y);
      if (c.red() > 150 && c.green() > 150 && c.blue() > 150) ++n;
    }
  return n;
}

// The icon button in the same row as the title.
const zqtest::ShownWidget* iconBeside(const WidgetReport& r, const zqtest::ShownWidget& title) {
  for (const auto& w : r.widgets) {
    if (w.objectName != "toolRowIcon" || w.has('h')) continue;
    if (w.window == title.window && std::abs(w.rect.centerY() - title.rect.centerY()) <= 8 && w.rect.x > title.rect.x)
      return &w;
  }
  return nullptr;
}

TEST_P(ToolIconsDesktop, ScreenshotAndGifRowsShowTheirIcons) {
  PlayerSandbox box;
  const fs::path clip = box.root() / "dark.mp4";
  const std::string make =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=640x360:r=25:d=30 "
      "-f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
      clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  DesktopUser user(box);
  ASSERT_GT(start(user, {clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  zqtest::WindowRect picture;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &picture); }));

  const auto tool = user.waitWidget("toolButton");
  ASSERT_TRUE(tool);
  ASSERT_TRUE(DesktopUser::click(tool->rect));
  const std::string shot = t("boxes.tool.screenshot"), gif = t("boxes.tool.gif");
  const auto open = user.waitReport([&](const WidgetReport& r) {
    const auto* a = r.widgetWithText(shot);
    const auto* b = r.widgetWithText(gif);
    return a && b && iconBeside(r, *a) && iconBeside(r, *b);
  });
  ASSERT_TRUE(open) << "the popover did not show both rows with their icon buttons";
  zqtest::ScreenGrab grab(box);
  const QImage screen = grab.grab();
  ASSERT_FALSE(screen.isNull());
  user.shot(std::string("tool-icons-") + GetParam().name);
  for (const std::string& title : {shot, gif}) {
    const auto* icon = iconBeside(*open, *open->widgetWithText(title));
    EXPECT_GT(brightPixels(screen, icon->rect), 8) << title << ": its icon is not drawn";
  }
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolIconsDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
