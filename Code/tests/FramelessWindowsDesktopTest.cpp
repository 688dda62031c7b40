// The frameless windows a user opens from a player window, met with the pointer and the keys under a
// window manager, in English and in Chinese: the media-information window closes with its × and with
// Escape, stays put under a click and moves under a drag of its background, and lies above its player
// window only, not above another program; the torrent download dialog closes with its ×; the cast
// window stays put under a click on its list and stays above its player window when that is clicked.
// Screenshots: ZQ_SCREENSHOT_DIR, "frameless-<lang>-<name>.png".
// Runs in a network namespace of its own, so the torrent engine and the cast search see only loopback.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zqtest/DesktopTest.h"
#include "zqtest/TorrentSeeder.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ScreenRect;
using zqtest::ShownWidget;
using zqtest::ShownWindow;
using zqtest::WidgetReport;

bool g_inNamespace = false;

class FramelessWindows : public zqtest::DesktopTest {
 protected:
  void shot(DesktopUser& user, const std::string& name) {
    user.shot(std::string("frameless-") + GetParam().name + "-" + name);
  }

  // The transient parent the window manager knows of (WM_TRANSIENT_FOR), 0 when none.
  static unsigned long transientFor(unsigned long window) {
    const auto text = zqtest::runShell("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR 2>/dev/null");
    const size_t hash = text ? text->find('#') : std::string::npos;
    return hash == std::string::npos ? 0 : std::strtoul(text->c_str() + hash + 1, nullptr, 0);
  }

  static bool gone(DesktopUser& user, unsigned long window) {
    return user.waitReport([&](const WidgetReport& r) { return !r.window(window); }).has_value();
  }

  // The window's place as the X server has it, the same in every look over a while: it did not move,
  // nor does it follow the pointer afterwards.
  static bool staysAt(unsigned long window, const ScreenRect& place) {
    for (int look = 0; look < 8; ++look) {
      const auto now = DesktopUser::mappedGeometry(window);
      if (!now || now->x != place.x || now->y != place.y) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return true;
  }
};

TEST_P(FramelessWindows, TheMediaInformationClosesStaysUnderAClickMovesUnderADragAndKeepsToItsPlayerWindow) {
  PlayerSandbox box;
  DesktopUser user(box);
  zqtest::WindowRect picture;
  const unsigned long player = startPlaying(user, box, "information.mp4", &picture);
  ASSERT_NE(player, 0u) << "no playing window";

  // The × at the window's top left closes it.
  auto info = openMediaInformation(user, picture);
  ASSERT_TRUE(info) << "no media information window";
  const auto close = user.waitWidget("fileInfoCloseButton", [&](const ShownWidget& w) { return w.window == info->id; });
  ASSERT_TRUE(close) << "no close button";
  shot(user, "media-information");
  EXPECT_LT(close->rect.x - info->rect.x, 30);
  EXPECT_LT(close->rect.y - info->rect.y, 30);
  DesktopUser::click(close->rect);
  EXPECT_TRUE(gone(user, info->id)) << "the × left the window open";

  // Escape closes it as well.
  info = openMediaInformation(user, picture);
  ASSERT_TRUE(info) << "no media information window the second time";
  ASSERT_TRUE(user.waitReport([&](const WidgetReport& r) { return r.window(info->id) && r.window(info->id)->has('a'); }))
      << "the new window is not the active one";
  DesktopUser::key("Escape");
  EXPECT_TRUE(gone(user, info->id)) << "Escape left the window open";

  // A click in its list leaves it where it is; a drag of its background moves it by the drag.
  info = openMediaInformation(user, picture);
  ASSERT_TRUE(info) << "no media information window the third time";
  ASSERT_TRUE(zqtest::waitFor([&] { return DesktopUser::mappedGeometry(info->id).has_value(); }));
  const ScreenRect placed = *DesktopUser::mappedGeometry(info->id);
  const auto report = user.report();
  ASSERT_TRUE(report);
  const ShownWidget* row = nullptr;
  for (const ShownWidget* w : report->widgetsOf(info->id))
    if (w->className == "QLabel" && !w->text.empty() && w->rect.y > info->rect.y + 120 && !w->has('h')) {
      row = w;
      break;
    }
  ASSERT_NE(row, nullptr) << "no label in the list";
  DesktopUser::click(row->rect);
  DesktopUser::moveTo(row->rect.centerX() + 90, row->rect.centerY() + 70);
  DesktopUser::moveTo(row->rect.centerX() + 140, row->rect.centerY() + 90);
  EXPECT_TRUE(staysAt(info->id, placed)) << "a click in the list moved the window";
  DesktopUser::click(row->rect);  // ends a move the window manager may still be running
  const ScreenRect before = DesktopUser::mappedGeometry(info->id).value_or(placed);
  // The background beside the title, right of the ×.
  const int fromX = before.x + 40, fromY = before.y + 16;
  DesktopUser::drag(fromX, fromY, fromX + 60, fromY);
  DesktopUser::moveTo(fromX + 160, fromY + 120);
  std::optional<ScreenRect> after;
  EXPECT_TRUE(zqtest::waitFor([&] {
    after = DesktopUser::mappedGeometry(info->id);
    return after && std::abs(after->x - (before.x + 60)) <= 6 && std::abs(after->y - before.y) <= 6;
  })) << "moved from " << before.x << "," << before.y << " to " << (after ? after->x : -1) << "," << (after ? after->y : -1);
  EXPECT_TRUE(after && staysAt(info->id, *after)) << "the window went on moving after the drag";
  shot(user, "media-information-moved");

  // It belongs to its player window: above that one, but under another program that the user activates.
  const auto shown = user.report();
  ASSERT_TRUE(shown && shown->window(info->id));
  EXPECT_FALSE(shown->window(info->id)->has('t')) << "the window stays above every program";
  EXPECT_EQ(shown->window(info->id)->transientFor, player);
  EXPECT_EQ(transientFor(info->id), player) << "the window manager does not know the window's parent";
  DesktopUser::activate(player);
  EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::activeWindow() == player; }));
  EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(info->id); })) << "the player window covers it";
  const auto place = DesktopUser::mappedGeometry(info->id).value_or(before);
  const std::string title = std::string("zq-other-") + GetParam().name;
  const std::string other = "xmessage -title " + title + " -geometry 300x200+" + std::to_string(place.x + 20) + "+" +
                            std::to_string(place.y + 100) + " 'another program' >/dev/null 2>&1 & echo $!";
  const auto otherPid = zqtest::runShell(other);
  ASSERT_TRUE(otherPid && !otherPid->empty());
  // Not a child of the test (the shell started it): ended, not waited for.
  struct OtherProgram {
    pid_t pid;
    ~OtherProgram() {
      if (pid > 0) ::kill(pid, SIGKILL);
    }
  } otherGuard{pid_t(std::atoi(otherPid->c_str()))};
  unsigned long otherWindow = 0;
  ASSERT_TRUE(zqtest::waitFor([&] {
    const auto id = zqtest::runShell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
    otherWindow = id && !id->empty() ? std::strtoul(id->c_str(), nullptr, 10) : 0;
    return otherWindow != 0 && DesktopUser::mappedGeometry(otherWindow).has_value();
  })) << "xmessage did not show";
  DesktopUser::activate(otherWindow);
  const auto otherPlace = DesktopUser::mappedGeometry(otherWindow);
  ASSERT_TRUE(otherPlace);
  EXPECT_TRUE(zqtest::waitFor([&] {
    return DesktopUser::topWindowAt(otherPlace->centerX(), otherPlace->centerY()) == otherWindow;
  })) << "the media information stays above another program";
  shot(user, "media-information-under-another-program");
  endPlayer(user);
}

TEST_P(FramelessWindows, TheTorrentDownloadDialogClosesWithItsCross) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  const std::vector<zqtest::TorrentEntry> entries{{{"clip.mp4"}, std::string(4 * 16384, 'v'), {}},
                                                  {{"notes.txt"}, std::string(16384, 'n'), {}}};
  const auto torrent = zqtest::writeTorrentFile((box.root() / "holiday.torrent").string(), "holiday", entries);
  DesktopUser user(box);
  ASSERT_FALSE(torrent.hash.empty());
  ASSERT_GT(start(user, {torrent.path}), 0);
  auto close = user.waitWidget("btDownloadCloseButton");
  ASSERT_TRUE(close) << "no download dialog with its close button\n" << box.log();
  const unsigned long dialog = close->window;
  ASSERT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(dialog); })) << "the dialog is not on top";
  // Its place once the window manager has framed it.
  close = user.waitWidget("btDownloadCloseButton", [&](const ShownWidget& w) { return w.window == dialog; });
  ASSERT_TRUE(close);
  // It belongs to the player window: the window manager keeps it above that one.
  const auto shown = user.report();
  ASSERT_TRUE(shown);
  unsigned long player = 0;
  for (const auto& w : shown->windows)
    if (w.id != dialog && !w.has('p') && !w.has('r')) player = w.id;
  EXPECT_NE(player, 0u);
  EXPECT_EQ(transientFor(dialog), player) << "the window manager does not know the dialog's parent";
  shot(user, "torrent-dialog");
  DesktopUser::click(close->rect);
  EXPECT_TRUE(gone(user, dialog)) << "the × left the dialog open";
  endPlayer(user);
}

TEST_P(FramelessWindows, TheCastWindowStaysUnderAClickOnItsListAndAboveItsPlayerWindow) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  DesktopUser user(box);
  ASSERT_GT(start(user, {}), 0);
  const auto first = user.waitReport([](const WidgetReport& r) { return r.widget("toolButton") != nullptr; });
  ASSERT_TRUE(first) << "no player window with its tool button";
  const unsigned long player = first->windows.front().id;
  const ScreenRect playerRect = first->windows.front().rect;

  const auto cast = openFromToolPopover(user, "boxes.tool.dlna.dms");
  ASSERT_TRUE(cast) << "no cast window";
  const std::string empty = t("boxes.tool.dlna.dms.emptyText");
  const auto searched = user.waitReport([&](const WidgetReport& r) { return r.widgetWithText(empty) != nullptr; });
  ASSERT_TRUE(searched) << "the search did not end";
  ASSERT_TRUE(zqtest::waitFor([&] { return DesktopUser::mappedGeometry(cast->id).has_value(); }));
  const ScreenRect placed = *DesktopUser::mappedGeometry(cast->id);
  shot(user, "cast-window");

  // A click in the list, then the pointer moves on: the window stays.
  const ShownWidget* text = searched->widgetWithText(empty);
  DesktopUser::click(text->rect.centerX(), text->rect.centerY() - 40);
  DesktopUser::moveTo(text->rect.centerX() + 100, text->rect.centerY() + 60);
  DesktopUser::moveTo(text->rect.centerX() + 150, text->rect.centerY() + 90);
  EXPECT_TRUE(staysAt(cast->id, placed)) << "a click in the list moved the window";
  DesktopUser::click(text->rect.centerX(), text->rect.centerY() - 40);  // ends a move the manager may still run

  // A click on the player window, beside the cast window: the cast window stays above it.
  const auto now = DesktopUser::mappedGeometry(cast->id).value_or(placed);
  int clickX = playerRect.x + 30, clickY = playerRect.y + playerRect.height / 2;
  if (now.contains(clickX, clickY)) clickX = playerRect.x + playerRect.width - 30;
  DesktopUser::click(clickX, clickY);
  EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::activeWindow() == player; })) << "the click did not reach the player";
  EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(cast->id); })) << "the cast window fell behind";
  const auto shown = user.report();
  ASSERT_TRUE(shown && shown->window(cast->id));
  EXPECT_EQ(shown->window(cast->id)->transientFor, player);
  EXPECT_EQ(transientFor(cast->id), player) << "the window manager does not know the window's parent";
  EXPECT_FALSE(shown->window(cast->id)->has('t'));
  shot(user, "cast-window-above-player");
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, FramelessWindows, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace

int main(int argc, char** argv) {
  return zqtest::runInPrivateNamespace(argc, argv, &g_inNamespace, "the torrent and cast windows");
}
