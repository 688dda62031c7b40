// A walk through the windows a user can open, in English and in Chinese, under a window manager: each
// is reached with the pointer and the keys, saved as a screenshot (ZQ_SCREENSHOT_DIR, "walk-<lang>-<name>.png"),
// and judged as the user would see it: a window or dialog lies above whatever it was opened from, and no
// text is cut without a tool tip that shows it whole, nor runs past its window's right edge.
// Run inside a network namespace of its own, so the cast list searches nothing but loopback.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zqtest/DesktopTest.h"
#include "zqtest/FontFamilies.h"
#include "zqtest/ScreenGrab.h"
#include "zqtest/ScriptedRenderer.h"
#include "zqtest/TempDir.h"
#include "zqtest/TorrentSeeder.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownItem;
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
    const bool chinese = std::string(GetParam().name) == "zh";
    for (const ShownItem* item : itemsOf(*report, window)) {
      EXPECT_FALSE(rawKey(item->text)) << name << ": the entry \"" << item->text << "\" is a raw key";
      if (chinese) EXPECT_FALSE(englishEntry(item->text)) << name << ": the entry \"" << item->text << "\" is English";
      else EXPECT_FALSE(hasChinese(item->text)) << name << ": the entry \"" << item->text << "\" is Chinese";
    }
    for (const ShownWidget* w : report->widgetsOf(window)) {
      if (w->text.empty() || w->has('h')) continue;
      EXPECT_FALSE(rawKey(w->text)) << name << ": \"" << w->text << "\" (" << w->className << ") is a raw key";
      if (!chinese) EXPECT_FALSE(hasChinese(w->text)) << name << ": \"" << w->text << "\" (" << w->className << ") is Chinese";
      if (chinese)
        EXPECT_FALSE(readsEnglish(*w)) << name << ": \"" << w->text << "\" (" << w->className << ") is English";
      EXPECT_FALSE(w->has('c') && !w->has('t')) << name << ": \"" << w->text << "\" (" << w->className << ") is cut";
      EXPECT_LE(w->rect.x + w->rect.width, right)
          << name << ": \"" << w->text << "\" (" << w->className << ") runs past the window's right edge";
    }
  }

  // Each shown subtitle font choice names a family that is installed, as the one that draws.
  void fontsAreInstalled(const WidgetReport& report, unsigned long window, const std::string& name) {
    static const std::set<std::string> installed = zqtest::fontFamilies();
    ASSERT_FALSE(installed.empty()) << "fc-list lists nothing";
    int seen = 0;
    for (const ShownWidget* w : report.widgetsOf(window))
      if (w->objectName == "subtitleFontName" && !w->has('h')) {
        ++seen;
        EXPECT_TRUE(installed.count(w->text)) << name << ": the font \"" << w->text << "\" is not installed";
      }
    EXPECT_GT(seen, 0) << name << ": no subtitle font choice";
  }

  static std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
  }

  // The shortcut page names keys as the desktop does, and its last row shows the loop key.
  void shortcutPage(DesktopUser& user, unsigned long window) {
    const auto report = user.report();
    ASSERT_TRUE(report);
    std::set<std::string> keys;
    for (const ShownWidget* w : report->widgetsOf(window)) {
      keys.insert(trimmed(w->text));
      for (const char* symbol : {"⌘", "⌃", "⌥", "⇧", "⎋", "␣", "⏎", "↑", "↓", "←", "→"})
        EXPECT_EQ(w->text.find(symbol), std::string::npos) << "the shortcut page shows \"" << w->text << "\"";
    }
    for (const char* shown : {"Space", "Right", "Ctrl+Up", "Ctrl+Enter"})
      EXPECT_TRUE(keys.count(shown)) << "the shortcut page does not show " << shown;
    // The loop key's row, scrolled into view with the wheel.
    const std::string loop = t("perference.shortcut.abloop");
    const ShownWidget* table = nullptr;
    for (const ShownWidget* w : report->widgetsOf(window))
      if (w->className == "ZQPreferenceShortcutListView") table = w;
    ASSERT_NE(table, nullptr) << "no shortcut table";
    const auto row = [&](const WidgetReport& r) -> const ShownWidget* {
      for (const ShownWidget* w : r.widgetsOf(window))
        if (trimmed(w->text) == loop && !w->has('h')) return w;
      return nullptr;
    };
    std::optional<WidgetReport> seen;
    for (int turn = 0; turn < 20 && !seen; ++turn) {
      if (auto now = user.report(); now && row(*now)) {
        seen = now;
        break;
      }
      DesktopUser::wheel(table->rect.centerX(), table->rect.centerY(), 3);
    }
    ASSERT_TRUE(seen) << "the shortcut page has no row for the loop key";
    const ShownWidget* name = row(*seen);
    bool keyShown = false;
    for (const ShownWidget* w : seen->widgetsOf(window))
      if (w != name && std::abs(w->rect.centerY() - name->rect.centerY()) < 8 && trimmed(w->text) == "`") keyShown = true;
    EXPECT_TRUE(keyShown) << "the loop key's row does not show its key";
    user.shot(std::string("walk-") + GetParam().name + "-preference-shortcuts-loop");
  }

  // A menu that was not shown before, once its entries are shown.
  static std::optional<ShownWindow> newMenu(DesktopUser& user, const std::set<unsigned long>& before) {
    std::optional<ShownWindow> found;
    user.waitReport([&](const WidgetReport& r) {
      for (const auto& w : r.windows)
        if (!before.count(w.id) && w.has('p') && !itemsOf(r, w.id).empty()) {
          found = w;
          return true;
        }
      return false;
    });
    return found;
  }

  static std::vector<const zqtest::ShownItem*> itemsOf(const WidgetReport& report, unsigned long window) {
    std::vector<const zqtest::ShownItem*> items;
    for (const auto& item : report.items)
      if (item.window == window && (item.view == "QMenu" || item.view == "ZQMainMenuBar")) items.push_back(&item);
    return items;
  }

  // A string key shown in place of its text: "boxes.subtitle.delay", a word and two or more dotted parts.
  static bool rawKey(const std::string& text) {
    static const std::regex key(R"((^|[^A-Za-z0-9_./:])[a-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*){2,}($|[^A-Za-z0-9_./:]))");
    return std::regex_search(text, key);
  }

  static bool hasChinese(const std::string& text) {
    const QString s = QString::fromStdString(text);
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF; });
  }

  // A menu entry of English words and no Chinese: not a file's name or a path, and not the program's name.
  static bool englishEntry(const std::string& text) {
    if (text.find_first_of("/.:@") != std::string::npos || hasChinese(text)) return false;
    std::string rest = text;
    for (const char* own : {"Quorvel", "Ctrl", "Shift", "Alt"})
      for (auto at = rest.find(own); at != std::string::npos; at = rest.find(own)) rest.erase(at, std::string(own).size());
    int letters = 0;
    for (const unsigned char c : rest + " ") {
      if (std::isalpha(c)) {
        if (++letters >= 3) return true;
      } else {
        letters = 0;
      }
    }
    return false;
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

  // Each menu of the bar, as it drops down.
  for (const char* title : {"menu.app.title", "menu.file.title", "menu.help.title"}) {
    const auto opened = windowIds(user);
    ASSERT_TRUE(clickEntry(user, "ZQMainMenuBar", t(title))) << "no menu " << title;
    const auto menu = newMenu(user, opened);
    ASSERT_TRUE(menu) << "the menu " << title << " did not drop down";
    judge(user, menu->id, std::string("menu-") + title, false);
    DesktopUser::key("Escape");
    EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(menu->id); })) << "Escape left it open";
  }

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
    if (page == 5) shortcutPage(user, preference->id);
    if (const auto page_ = user.report()) {
      // Every choice shows the value in use.
      for (const ShownWidget* w : page_->widgetsOf(preference->id))
        if (w->className == "QComboBox" && !w->has('h')) EXPECT_FALSE(w->text.empty()) << pages[page] << ": an empty choice";
      if (page == 3) fontsAreInstalled(*page_, preference->id, "preference-subtitles");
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
    const auto shownPopover = user.report();  // the row points into it: it must outlive the click
    ASSERT_TRUE(shownPopover);
    const auto rendererRow = shownPopover->widgetWithText(t("boxes.tool.dlna"));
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
  // A subtitle file beside the clip, so that the subtitle menus and tab have a track to show.
  {
    std::ofstream subtitle(box.root() / "walk.srt");
    subtitle << "1\n00:00:00,000 --> 00:00:30,000\nWalk\n";
  }
  const unsigned long player = startPlaying(user, box, "walk.mp4", &fitted);
  ASSERT_NE(player, 0u) << "no playing window";
  // The controls show while the pointer moves over the picture.
  DesktopUser::moveTo(fitted.x + fitted.width / 2, fitted.y + fitted.height / 2);
  DesktopUser::moveTo(fitted.x + fitted.width / 2 + 20, fitted.y + fitted.height / 2 + 10);
  judge(user, player, "player-playing");

  // The picture's context menu and its Subtitles submenu, reached by the pointer.
  {
    const auto opened = windowIds(user);
    DesktopUser::click(fitted.x + fitted.width / 3, fitted.y + fitted.height / 2, 3);
    const auto menu = newMenu(user, opened);
    ASSERT_TRUE(menu) << "no context menu";
    judge(user, menu->id, "context-menu", false);
    const std::string subtitles = t("boxes.subtitle.title");
    const auto withEntry = user.waitReport([&](const WidgetReport& r) {
      for (const auto* item : r.itemsOf("QMenu"))
        if (item->window == menu->id && item->text == subtitles) return true;
      return false;
    });
    ASSERT_TRUE(withEntry) << "the context menu has no Subtitles entry";
    const auto beforeSub = windowIds(user);
    for (const auto* item : withEntry->itemsOf("QMenu"))
      if (item->window == menu->id && item->text == subtitles) DesktopUser::moveTo(item->rect.centerX(), item->rect.centerY());
    const auto submenu = newMenu(user, beforeSub);
    ASSERT_TRUE(submenu) << "the Subtitles submenu did not open";
    judge(user, submenu->id, "context-menu-subtitles", false);
    DesktopUser::key("Escape");
    DesktopUser::key("Escape");
    EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(menu->id) && !r.window(submenu->id); }))
        << "Escape left the context menu open";
  }

  // The media settings' Subtitles tab, from the bar's button.
  {
    const std::string tab = t("boxes.subtitle.subtitle");
    const auto hasTab = [&](const WidgetReport& r) {
      return std::any_of(r.widgets.begin(), r.widgets.end(),
                         [&](const ShownWidget& w) { return w.className == "ZQSegmentButton" && w.text == tab; });
    };
    // The bar shows while the pointer moves; a click that came as it hid is tried again.
    std::optional<ShownWidget> button;
    std::optional<WidgetReport> panel;
    for (int attempt = 0; attempt < 3 && !panel; ++attempt) {
      DesktopUser::moveTo(fitted.x + fitted.width / 2, fitted.y + fitted.height / 2);
      DesktopUser::moveTo(fitted.x + fitted.width / 2 + 20, fitted.y + fitted.height / 2 + 10);
      button = user.waitWidget("mediaSettingButton", [](const ShownWidget& w) { return !w.has('h'); });
      ASSERT_TRUE(button) << "no media settings button";
      DesktopUser::moveTo(button->rect.centerX(), button->rect.centerY());
      DesktopUser::click(button->rect);
      for (int look = 0; look < 20 && !panel; ++look) {
        if (auto now = user.report(); now && hasTab(*now)) panel = now;
        else std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    if (!panel) user.shot(std::string("walk-") + GetParam().name + "-media-settings-missing");
    ASSERT_TRUE(panel) << "the media settings show no Subtitles tab";
    // The panel slides in: the tab is clicked where it is now, until the tab shows.
    const std::string track = t("boxes.subtitle.select2");
    bool opened = false;
    for (int look = 0; look < 30 && !opened; ++look) {
      const auto now = user.report();
      if (!now) continue;
      if (const auto* label = now->widgetWithText(track); label && !label->has('h')) {
        opened = true;
        break;
      }
      for (const auto& w : now->widgets)
        if (w.className == "ZQSegmentButton" && w.text == tab) DesktopUser::click(w.rect);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(opened) << "the Subtitles tab did not open";
    judge(user, player, "media-settings-subtitles");
    if (const auto now = user.report()) fontsAreInstalled(*now, player, "media-settings-subtitles");
    DesktopUser::click(button->rect);
  }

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

TEST_P(WindowWalk, TheTorrentDownloadDialog) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  DesktopUser user(box);
  const std::vector<zqtest::TorrentEntry> entries{{{"clip.mp4"}, std::string(4 * 16384, 'v'), {}},
                                                  {{"notes.txt"}, std::string(16384, 'n'), {}}};
  const auto torrent = zqtest::writeTorrentFile((box.root() / "holiday.torrent").string(), "holiday", entries);
  ASSERT_FALSE(torrent.hash.empty());
  ASSERT_GT(start(user, {torrent.path}), 0);
  const auto close = user.waitWidget("btDownloadCloseButton");
  ASSERT_TRUE(close) << "no download dialog\n" << box.log();
  judge(user, close->window, "torrent-download");
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowWalk, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace

int main(int argc, char** argv) {
  return zqtest::runInPrivateNamespace(argc, argv, &g_inNamespace, "the cast and renderer windows");
}
