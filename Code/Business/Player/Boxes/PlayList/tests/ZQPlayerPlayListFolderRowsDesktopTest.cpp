// The playlist panel in its folder style in the whole program under a window manager: opened with D,
// its entry rows show their names on the panel's dark background. Judged by the screen's pixels: an entry
// row is mostly dark, with bright pixels of its text, in English and in Chinese.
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

class PlayListFolderRowsDesktop : public zqtest::DesktopTest {};

bool makeClip(const fs::path& out) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=30 "
      "-f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
      out.string() + "'";
  return std::system(command.c_str()) == 0;
}

struct RowPixels {
  int total = 0, light = 0, dark = 0;
};

// Light pixels: near white; dark: the panel's own background shows.
RowPixels measure(const QImage& screen, const zqtest::ScreenRect& r) {
  RowPixels p;
  for (int y = r.y + 2; y < r.y + r.height - 2; ++y)
    for (int x = r.x + 2; x < r.x + r.width - 2; ++x) {
      if (!screen.rect().contains(x, y)) continue;
      const QColor c = screen.pixelColor(x, y);
      ++p.total;
      if (c.red() > 170 && c.green() > 170 && c.blue() > 170) ++p.light;
      if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++p.dark;
    }
  return p;
}

TEST_P(PlayListFolderRowsDesktop, EntryRowsShowTheirNames) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  for (const char* name : {"bravo.mp4", "charlie.mp4"}) ASSERT_TRUE(makeClip(folder / name));
  // The folder style, as the style button leaves it stored: the JSON text "2".
  box.writeDefaults(R"({"ListStyleCacheKey": {"$data": "IjIi"}})");

  DesktopUser user(box);
  zqtest::WindowRect picture;
  const unsigned long window = startPlaying(user, box, "media/alpha.mp4", &picture);
  ASSERT_GT(window, 0u);
  ASSERT_TRUE(DesktopUser::activate(window));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));
  ASSERT_TRUE(DesktopUser::key("d"));
  // The folder's header and its three entries.
  const auto open = user.waitReport([](const WidgetReport& r) {
    const auto* table = r.widget("playListTable");
    return table && !table->has('h') && r.itemsOf("playListTable").size() >= 4;
  });
  ASSERT_TRUE(open) << "D did not open the panel with the folder and its entries";
  // Let the panel's slide finish: the table in the same place twice.
  std::optional<zqtest::ScreenRect> last;
  const auto still = user.waitReport([&](const WidgetReport& r) {
    const auto* table = r.widget("playListTable");
    if (!table) return false;
    const bool same = last && last->x == table->rect.x && last->y == table->rect.y;
    last = table->rect;
    return same && r.itemsOf("playListTable").size() >= 4;
  });
  ASSERT_TRUE(still);
  zqtest::ScreenGrab grab(box);
  const QImage screen = grab.grab();
  ASSERT_FALSE(screen.isNull());
  user.shot(std::string("playlist-folder-rows-") + GetParam().name);

  // The playing entry is drawn blue; the two others white on the panel's dark background.
  for (const char* name : {"bravo.mp4", "charlie.mp4"}) {
    const auto* label = still->widgetWithText(name);
    ASSERT_TRUE(label) << "no row shows " << name;
    const zqtest::ShownItem* row = nullptr;
    for (const auto* item : still->itemsOf("playListTable"))
      if (item->rect.contains(label->rect.centerX(), label->rect.centerY())) row = item;
    ASSERT_TRUE(row) << name << " is in no row of the list";
    const RowPixels p = measure(screen, row->rect);
    ASSERT_GT(p.total, 0);
    EXPECT_GT(p.dark, p.total / 2) << name << ": the row is not drawn on the panel's dark background";
    EXPECT_GT(p.light, 10) << name << ": no text pixels in the row";
  }
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayListFolderRowsDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
