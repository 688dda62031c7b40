// A window fitting itself to its picture under a window manager: whatever shape the picture has (a
// square taller than the screen, a wide strip, a tall strip), the whole window, title bar and borders
// included, lies on the screen.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ScreenRect;

struct Extents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The frame the window manager draws around the window (_NET_FRAME_EXTENTS).
std::optional<Extents> frameExtents(unsigned long window) {
  const auto text = zqtest::runShell("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS 2>/dev/null");
  const size_t equals = text ? text->find('=') : std::string::npos;
  if (equals == std::string::npos) return std::nullopt;
  Extents e;
  if (std::sscanf(text->c_str() + equals + 1, " %d, %d, %d, %d", &e.left, &e.right, &e.top, &e.bottom) != 4)
    return std::nullopt;
  return e;
}

struct Shape {
  const char* name;
  int width;
  int height;
};

class WindowFit : public ::testing::TestWithParam<Shape> {};

TEST_P(WindowFit, TheWholeWindowStaysOnTheScreen) {
  const Shape& shape = GetParam();
  PlayerSandbox box;
  const auto clip = box.root() / (std::string(shape.name) + ".mp4");
  const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=" +
                           std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                           ":r=5:d=20 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  DesktopUser user(box);
  ASSERT_GT(user.start({clip.string()}), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[FullScreenBox]fit to"); })) << box.log();
  const auto report = user.waitReport([](const zqtest::WidgetReport& r) { return !r.windows.empty(); });
  ASSERT_TRUE(report);
  const unsigned long window = report->windows.front().id;
  const int screenWidth = 1280, screenHeight = 800;  // the test's X screen
  ScreenRect outer;
  // The fit is animated: judge the window once it has come to rest.
  const bool onScreen = zqtest::waitFor([&] {
    const auto place = DesktopUser::mappedGeometry(window);
    const auto frame = frameExtents(window);
    if (!place || !frame) return false;
    outer = {place->x - frame->left, place->y - frame->top, place->width + frame->left + frame->right,
             place->height + frame->top + frame->bottom};
    return outer.x >= 0 && outer.y >= 0 && outer.x + outer.width <= screenWidth &&
           outer.y + outer.height <= screenHeight;
  });
  user.shot(std::string("window-fit-") + shape.name);
  EXPECT_TRUE(onScreen) << "the window with its frame at " << outer.x << "," << outer.y << " " << outer.width << "x"
                        << outer.height << " on a " << screenWidth << "x" << screenHeight << " screen";
  ::kill(user.pid(), SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(user.pid(), &status)) << "the player quits";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowFit,
                         ::testing::Values(Shape{"square", 1000, 1000}, Shape{"wide", 2400, 400},
                                           Shape{"tall", 400, 1600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
