// What the window shows while a video plays, judged on the screen's pixels under a window manager: the
// picture keeps changing everywhere, under the control bar too, the bar is drawn over it while shown and
// leaves no trace once hidden. Run on both ways the canvas reaches the screen (read back and painted as an
// image, or composed by OpenGL), so that a frame painting less than it changed shows as a stale picture or
// stale controls.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <QColor>
#include <QImage>

#include "zqtest/DesktopUser.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ScreenRect;
using zqtest::ShownWidget;
using zqtest::WidgetReport;
using zqtest::watchScreen;

// A picture of one saturated colour whose hue turns a third of the circle each second: every pixel changes
// all the time and none is ever grey or white.
std::filesystem::path makeTurningColour(const PlayerSandbox& box) {
  const auto clip = box.root() / "turning.mp4";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=640x360:r=25:d=120,hue=h=t*120 "
      "-f lavfi -i sine=frequency=440:duration=120 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
      "-shortest '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

// A control's pixel over the picture: light in every channel, which the picture never is.
bool light(const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) > 150; }

// Pixels of controls drawn over the picture in the place.
int controlPixels(const QImage& screen, const ScreenRect& place) {
  int n = 0;
  for (int y = place.y; y < place.y + place.height; ++y)
    for (int x = place.x; x < place.x + place.width; ++x) {
      if (!screen.rect().contains(x, y)) continue;
      if (light(screen.pixelColor(x, y))) ++n;
    }
  return n;
}

// Of the place's pixels where no control is drawn in either shot: how many there are, and how many of them
// differ clearly between the two.
struct Change {
  int picture = 0, changed = 0;
  bool most() const { return picture > 0 && changed > picture / 2; }
};
Change changeBetween(const QImage& before, const QImage& after, const ScreenRect& place) {
  Change n;
  for (int y = place.y; y < place.y + place.height; ++y)
    for (int x = place.x; x < place.x + place.width; ++x) {
      if (!before.rect().contains(x, y) || !after.rect().contains(x, y)) continue;
      const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
      if (light(a) || light(b)) continue;
      ++n.picture;
      if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 40)
        ++n.changed;
    }
  return n;
}


struct Canvas {
  const char* name;
  const char* choice;  // QUORVEL_CANVAS
};

class PlayerCanvasDesktop : public ::testing::TestWithParam<Canvas> {};

TEST_P(PlayerCanvasDesktop, ThePictureChangesUnderTheBarAndTheBarLeavesNoTrace) {
  PlayerSandbox box;
  const auto clip = makeTurningColour(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  DesktopUser user(box);
  ASSERT_GT(user.start({clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}, {"QUORVEL_CANVAS", GetParam().choice}}), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &window); }))
      << "the window did not fit the picture: " << window.width << "x" << window.height << " at " << window.x << ","
      << window.y;
  const auto first = user.report();
  ASSERT_TRUE(first && !first->windows.empty());
  ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));
  zqtest::ScreenGrab grab(box);

  // The bar comes while the pointer moves over the picture.
  std::optional<ShownWidget> play;
  for (int attempt = 0; attempt < 3 && !play; ++attempt) {
    DesktopUser::moveTo(window.x + window.width / 8 + attempt * 7, window.y + window.height / 2);
    DesktopUser::moveTo(window.x + window.width / 8 + attempt * 7 + 3, window.y + window.height / 2 + 3);
    if (const auto r = user.waitReport([](const WidgetReport& r) {
          const ShownWidget* w = r.widget("playButton");
          return w && !w->has('h');
        }))
      play = *r->widget("playButton");
  }
  ASSERT_TRUE(play) << "the bar did not show";
  const ScreenRect button = play->rect;
  // The band of the bar's buttons across the window, and the picture's middle (the pointer stays left of it).
  const ScreenRect band{window.x, button.y, window.width, button.height};
  const ScreenRect middle{window.x + window.width / 3, window.y + window.height / 3, window.width / 3,
                          window.height / 6};

  QImage shown;
  const bool barDrawn = watchScreen([&] {
    shown = grab.grab();
    return controlPixels(shown, button) > 10 && controlPixels(shown, middle) == 0;
  });
  if (!barDrawn) user.shot(std::string("canvas-bar-missing-") + GetParam().name);
  ASSERT_TRUE(barDrawn) << "the bar's button is not drawn over the picture: " << controlPixels(shown, button)
                        << " light pixels on it, " << controlPixels(shown, middle) << " in the picture's middle";
  // While the bar stays, the picture goes on changing in the middle and under the bar, and the button
  // stays drawn over it.
  QImage later;
  Change changedMiddle, changedBand;
  int buttonLater = 0;
  EXPECT_TRUE(watchScreen([&] {
    later = grab.grab();
    if (controlPixels(later, button) == 0) {
      // The bar faded before the picture was seen to change: wake it again and look once more.
      DesktopUser::moveTo(window.x + window.width / 8, window.y + window.height / 2);
      DesktopUser::moveTo(window.x + window.width / 8 + 4, window.y + window.height / 2 + 4);
      shown = grab.grab();
      return false;
    }
    changedMiddle = changeBetween(shown, later, middle);
    changedBand = changeBetween(shown, later, band);
    buttonLater = controlPixels(later, button);
    return changedMiddle.most() && changedBand.most() && buttonLater > 10;
  })) << "under the shown bar: " << changedMiddle.changed << " of the middle's " << changedMiddle.picture << " and "
      << changedBand.changed << " of the band's " << changedBand.picture << " pixels changed, " << buttonLater
      << " light pixels of the button";
  user.shot(std::string("canvas-bar-shown-") + GetParam().name);

  // The pointer rests: the bar fades out and the picture takes its place.
  QImage hidden, after;
  int left = -1;
  Change underButton;
  EXPECT_TRUE(watchScreen([&] {
    hidden = grab.grab();
    left = controlPixels(hidden, button);
    return left == 0;
  })) << "the hidden bar's button is still on the screen: " << left << " light pixels";
  EXPECT_TRUE(watchScreen([&] {
    after = grab.grab();
    underButton = changeBetween(hidden, after, button);
    return underButton.most() && underButton.picture == button.width * button.height;
  })) << "where the button was the picture does not change: " << underButton.changed << " of "
      << underButton.picture << " pixels changed";
  user.shot(std::string("canvas-bar-hidden-") + GetParam().name);

  ::kill(user.pid(), SIGTERM);
  int status = 0;
  if (!zqtest::waitExit(user.pid(), &status)) ::kill(user.pid(), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Canvases, PlayerCanvasDesktop,
                         ::testing::Values(Canvas{"image", "offscreen"}, Canvas{"gl", "gl"}),
                         [](const ::testing::TestParamInfo<Canvas>& info) { return std::string(info.param.name); });

}  // namespace
