// A playlist entry whose file is gone when the player starts again (an unmounted drive) stays in the list,
// drawn faded beside the entries that are there, in English and in Chinese. Judged by the screen's pixels.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class PlayListAbsentEntry : public zqtest::DesktopTest {};

bool makeClip(const fs::path& out) {
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=20 "
                              "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// The brightest grey level among the pixels of a place on the screen.
int brightest(const QImage& screen, const zqtest::ScreenRect& r) {
  int most = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (screen.rect().contains(x, y)) most = std::max(most, qGray(screen.pixel(x, y)));
  return most;
}

TEST_P(PlayListAbsentEntry, StaysListedAndIsDrawnFaded) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "drive";
  fs::create_directories(folder);
  for (const char* name : {"alpha.mp4", "bravo.mp4", "charlie.mp4"}) ASSERT_TRUE(makeClip(folder / name));
  const fs::path stored = box.root() / "config" / "org.quorvel.QuorvelPlayerForMac" / "PlayList.json";
  {
    // The first session lists the folder of the chosen file.
    DesktopUser user(box);
    ASSERT_GT(start(user, {(folder / "alpha.mp4").string()}), 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::readFile(stored).find("charlie.mp4") != std::string::npos; }))
        << "the list was not stored";
    endPlayer(user);
  }
  fs::remove(folder / "charlie.mp4");

  DesktopUser user(box);
  ASSERT_GT(start(user, {}), 0);
  const auto shown = user.waitReport([](const WidgetReport& r) { return !r.windows.empty(); });
  ASSERT_TRUE(shown);
  ASSERT_TRUE(DesktopUser::activate(shown->windows.front().id));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));
  ASSERT_TRUE(DesktopUser::key("d"));
  // The panel at rest (the table in the same place twice) with all three entries.
  std::optional<zqtest::ScreenRect> last;
  const auto still = user.waitReport([&](const WidgetReport& r) {
    const auto* table = r.widget("playListTable");
    if (!table || table->has('h')) return false;
    const bool same = last && last->x == table->rect.x && last->y == table->rect.y;
    last = table->rect;
    return same && r.widgetWithText("charlie.mp4") && r.widgetWithText("bravo.mp4");
  });
  ASSERT_TRUE(still) << "the absent entry is not listed";
  zqtest::ScreenGrab grab(box);
  const QImage screen = grab.grab();
  ASSERT_FALSE(screen.isNull());
  user.shot(std::string("playlist-absent-entry-") + GetParam().name);
  const int present = brightest(screen, still->widgetWithText("bravo.mp4")->rect);
  const int absent = brightest(screen, still->widgetWithText("charlie.mp4")->rect);
  EXPECT_GT(present, 170) << "the present entry's name is drawn bright";
  EXPECT_GT(absent, 50) << "the absent entry's name is drawn";
  EXPECT_LT(absent, present - 60) << "the absent entry is drawn faded";
  endPlayer(user);
  EXPECT_NE(zqtest::readFile(stored).find("charlie.mp4"), std::string::npos) << "the entry stays stored";
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayListAbsentEntry, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
