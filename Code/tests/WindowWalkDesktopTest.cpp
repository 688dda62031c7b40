// A walk through the windows a user can open, in English and in Chinese, under a window manager: each
// is reached with the pointer and the keys, saved as a screenshot (ZQ_SCREENSHOT_DIR, "walk-<lang>-<name>.png"),
// and judged as the user would see it: a window or dialog lies above whatever it was opened from, and no
// text is cut without a tool tip that shows it whole, nor runs past its window's right edge.
// Run inside a network namespace of its own, so the cast list searches nothing but loopback.
#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"
#include "zqtest/ScriptedRenderer.h"
#include "zqtest/TempDir.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::ShownWindow;
using zqtest::WidgetReport;

bool g_inNamespace = false;

class WindowWalk : public zqtest::DesktopTest {
 protected:
  // The screenshot and the judgement of one window as it is now.
  void judge(DesktopUser& user, unsigned long window, const std::string& name, bool managed = true) {
    SCOPED_TRACE(name);
    // A managed window must be on top of everything once it has settled; a popup lies outside the manager.
    if (managed) EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(window); })) << name << " is covered";
    const auto report = user.report();
    ASSERT_TRUE(report);
    user.shot(std::string("walk-") + GetParam().name + "-" + name);
    const ShownWindow* shown = report->window(window);
    ASSERT_NE(shown, nullptr) << name << " is not shown";
    // A title bar, beside its icon and buttons, shows the whole title.
    if (managed && !shown->has('r') && !shown->title.empty())
      EXPECT_GE(shown->rect.width, shown->titleWidth + 100) << name << ": the title \"" << shown->title << "\" is cut";
    // A window's own × is drawn where the user looks for it.
    for (const ShownWidget* w : report->widgetsOf(window))
      if (!w->has('h') && (w->objectName == "close" || w->objectName.find("Close") != std::string::npos))
        EXPECT_TRUE(drawn(w->rect)) << name << ": its × (" << w->objectName << ") is not drawn";
    const int right = shown->rect.x + shown->rect.width;
    for (const ShownWidget* w : report->widgetsOf(window)) {
      if (w->text.empty() || w->has('h')) continue;
      if (std::string(GetParam().name) == "zh")
        EXPECT_FALSE(readsEnglish(*w)) << name << ": \"" << w->text << "\" (" << w->className << ") is English";
      EXPECT_FALSE(w->has('c') && !w->has('t')) << name << ": \"" << w->text << "\" (" << w->className << ") is cut";
      EXPECT_LE(w->rect.x + w->rect.width, right)
          << name << ": \"" << w->text << "\" (" << w->className << ") runs past the window's right edge";
    }
  }

  // Qt's own controls (those of its dialogs and buttons) showing English words and no Chinese: two or more
  // words of three letters or more, not a path, a file or an address.
  static bool readsEnglish(const ShownWidget& w) {
    static const std::set<std::string> qtControls = {"QLabel", "QPushButton", "QCheckBox", "QRadioButton", "QGroupBox"};
    if (!qtControls.count(w.className) || w.text.find_first_of("/.:@") != std::string::npos) return false;
    int words = 0, letters = 0;
    for (const unsigned char c : w.text + " ") {
      if (c >= 0x80) return false;  // a Chinese character
      if (std::isalpha(c)) {
        ++letters;
      } else {
        if (letters >= 3) ++words;
        letters = 0;
      }
    }
    return words >= 2;
  }

  // Something is drawn in the place: its pixels are not all of one colour.
  bool drawn(const zqtest::ScreenRect& place) const {
    const QImage screen = zqtest::screenImage(std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                                              "walk-drawn.png");
    if (screen.isNull()) return false;
    std::set<QRgb> colours;
    for (int y = place.y; y < place.y + place.height; ++y)
      for (int x = place.x; x < place.x + place.width; ++x)
        if (screen.rect().contains(x, y)) colours.insert(screen.pixel(x, y));
    return colours.size() > 1;
  }

  // Closes a managed window as the manager's close does, and waits until the report no longer shows it.
  static void closeWindow(DesktopUser& user, unsigned long window) {
    DesktopUser::activate(window);
    DesktopUser::key("alt+F4");
    EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(window); })) << "window stayed";
  }


  // Opens a menu of the bar by its title, then clicks the entry with that text.
  static bool menuEntry(DesktopUser& user, const std::string& title, const std::string& entry) {
    return clickEntry(user, "ZQMainMenuBar", title) && clickEntry(user, "QMenu", entry);
  }
};

TEST_P(WindowWalk, TheWindowsWithoutAFile) {
  PlayerSandbox box;
  DesktopUser user(box);
  ASSERT_GT(start(user, {}), 0);
  const auto first = user.waitReport([](const WidgetReport& r) { return r.widget("toolButton") != nullptr; });
  ASSERT_TRUE(first) << "no player window with its tool button";
  const unsigned long player = first->windows.front().id;
  judge(user, player, "player-empty");

  // About, from the application menu.
  auto before = windowIds(user);
  ASSERT_TRUE(menuEntry(user, t("menu.app.title"), t("menu.app.about")));
  auto about = newWindow(user, before);
  ASSERT_TRUE(about) << "no about window";
  judge(user, about->id, "about");
  closeWindow(user, about->id);

  // Feedback, from the help menu.
  before = windowIds(user);
  ASSERT_TRUE(menuEntry(user, t("menu.help.title"), t("menu.app.feedback")));
  auto feedback = newWindow(user, before);
  ASSERT_TRUE(feedback) << "no feedback window";
  judge(user, feedback->id, "feedback");
  closeWindow(user, feedback->id);

  // The preference window and each of its pages, with the alerts and the panel they open.
  before = windowIds(user);
  DesktopUser::activate(player);
  DesktopUser::key("ctrl+comma");
  auto preference = newWindow(user, before);
  ASSERT_TRUE(preference) << "no preference window";
  const auto tabs = [&](const WidgetReport& r) {
    std::vector<const zqtest::ShownItem*> rows;
    for (const auto& item : r.items)
      if (item.window == preference->id && item.column == 0 && item.rect.x - preference->rect.x < 40) rows.push_back(&item);
    return rows;
  };
  const auto shownTabs = user.waitReport([&](const WidgetReport& r) { return tabs(r).size() >= 6; });
  ASSERT_TRUE(shownTabs) << "the tab list has fewer than six rows";
  const char* pages[] = {"general", "playback", "capture", "subtitles", "network", "shortcuts"};
  for (int page = 0; page < 6; ++page) {
    const auto now = user.report();
    ASSERT_TRUE(now);
    DesktopUser::click(tabs(*now)[size_t(page)]->rect);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    judge(user, preference->id, std::string("preference-") + pages[page]);
    if (const auto page_ = user.report()) {
      // Every choice shows the value in use.
      for (const ShownWidget* w : page_->widgetsOf(preference->id))
        if (w->className == "QComboBox" && !w->has('h')) EXPECT_FALSE(w->text.empty()) << pages[page] << ": an empty choice";
    }
    const auto here = user.report();
    ASSERT_TRUE(here);
    const char* alertKey = page == 0 ? "perference.common.info.action.default" : page == 5 ? "perference.shortcut.reset" : nullptr;
    const ShownWidget* opener = alertKey ? here->widgetWithText(t(alertKey)) : nullptr;
    if (page == 3) {
      for (const auto& w : here->widgets)
        if (w.window == preference->id && w.className.find("ColorWell") != std::string::npos && !w.has('h')) {
          opener = &w;
          break;
        }
    }
    if (!opener) {
      EXPECT_TRUE(!alertKey && page != 3) << "nothing to open on " << pages[page];
      continue;
    }
    const auto beforeAlert = windowIds(user);
    DesktopUser::click(opener->rect);
    auto alert = newWindow(user, beforeAlert);
    ASSERT_TRUE(alert) << "nothing opened from " << pages[page];
    EXPECT_EQ(alert->transientFor, preference->id) << "what " << pages[page] << " opens is not its child";
    judge(user, alert->id, std::string("preference-") + pages[page] + "-dialog");
    DesktopUser::key("Escape");
    EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(alert->id); })) << "Escape left it open";
  }
  closeWindow(user, preference->id);

  if (g_inNamespace) {
    // The tool popover and the renderer settings it opens; then the cast list, which takes the renderer's
    // row out of the popover while it is open.
    const auto tool = user.waitWidget("toolButton");
    ASSERT_TRUE(tool);
    before = windowIds(user);
    DesktopUser::click(tool->rect);
    const auto popover = newWindow(user, before, "p");
    ASSERT_TRUE(popover) << "no tool popover";
    judge(user, popover->id, "tool-popover", false);
    const auto rendererRow = user.report()->widgetWithText(t("boxes.tool.dlna"));
    ASSERT_NE(rendererRow, nullptr);
    before = windowIds(user);
    DesktopUser::click(rendererRow->rect);
    auto renderer = newWindow(user, before);
    ASSERT_TRUE(renderer) << "no renderer settings window";
    judge(user, renderer->id, "renderer-settings");
    closeWindow(user, renderer->id);
    const auto cast = openFromToolPopover(user, "boxes.tool.dlna.dms");
    ASSERT_TRUE(cast) << "no cast window";
    // The search of the empty network ends with the text that says so.
    const std::string empty = t("boxes.tool.dlna.dms.emptyText");
    ASSERT_TRUE(user.waitReport([&](const WidgetReport& r) { return r.widgetWithText(empty) != nullptr; }));
    judge(user, cast->id, "cast-list");
    // Its × is drawn and closes it.
    const auto close = user.waitWidget("dmsCloseButton");
    ASSERT_TRUE(close);
    EXPECT_TRUE(drawn(close->rect)) << "the cast list's × is not drawn";
    DesktopUser::click(close->rect);
    EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(cast->id); })) << "× left the cast list open";

  }
  endPlayer(user);
}

TEST_P(WindowWalk, TheWindowsOfAPlayingFile) {
  PlayerSandbox box;
  DesktopUser user(box);
  zqtest::WindowRect fitted;
  const unsigned long player = startPlaying(user, box, "walk.mp4", &fitted);
  ASSERT_NE(player, 0u) << "no playing window";
  // The controls show while the pointer moves over the picture.
  DesktopUser::moveTo(fitted.x + fitted.width / 2, fitted.y + fitted.height / 2);
  DesktopUser::moveTo(fitted.x + fitted.width / 2 + 20, fitted.y + fitted.height / 2 + 10);
  judge(user, player, "player-playing");

  // The media information, from the picture's context menu.
  const auto info = openMediaInformation(user, fitted);
  ASSERT_TRUE(info) << "no media information window";
  judge(user, info->id, "media-information");
  closeWindow(user, info->id);

  if (g_inNamespace) {
    // Casting to a renderer of the test's own: the player window then says where its picture went.
    zqtest::TempDir peerDir;
    zqtest::ScriptedRenderer peer("renderer-walk", "Living room TV", peerDir.str());
    ASSERT_TRUE(peer.ok());
    const auto cast = openFromToolPopover(user, "boxes.tool.dlna.dms");
    ASSERT_TRUE(cast) << "no cast window";
    const auto listed = user.waitReport([](const WidgetReport& r) { return r.widgetWithText("Living room TV") != nullptr; });
    ASSERT_TRUE(listed) << "the renderer was not listed";
    DesktopUser::click(listed->widgetWithText("Living room TV")->rect);
    const std::string connect = t("boxes.tool.dlna.dms.connect");
    const auto ready = user.waitReport([&](const WidgetReport& r) {
      const auto* button = r.widgetWithText(connect);
      return button && button->has('e');
    });
    ASSERT_TRUE(ready) << "no connect button";
    judge(user, cast->id, "cast-list-device");
    DesktopUser::click(ready->widgetWithText(connect)->rect);
    ASSERT_TRUE(peer.waitForCall("Play", 60000)) << "the renderer was never asked to play";
    // "Connecting to the device:" and then "Connected to the device:", each with the device's name.
    const auto oneLine = [](std::string text) {
      std::replace(text.begin(), text.end(), '\n', ' ');
      return text;
    };
    const std::string connecting = oneLine(t("boxes.tool.dlna.dms.device.connecting")) + "Living room TV";
    const std::string connected = oneLine(t("boxes.tool.dlna.dms.hasConnectDeivce")) + "Living room TV";
    const auto casting = user.waitReport([&](const WidgetReport& r) {
      const auto* message = r.widgetWithText(connected);
      if (!message) message = r.widgetWithText(connecting);
      return message && message->window == player;
    });
    ASSERT_TRUE(casting) << "the player window does not say where it casts";
    if (casting->window(cast->id)) closeWindow(user, cast->id);
    judge(user, player, "player-casting");
  }
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowWalk, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace

int main(int argc, char** argv) {
  return zqtest::runInPrivateNamespace(argc, argv, &g_inNamespace, "the cast and renderer windows");
}
