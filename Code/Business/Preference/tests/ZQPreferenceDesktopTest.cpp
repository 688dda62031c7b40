// The preference window as a user meets it under a window manager: what it opens shows above it and
// answers, the wheel scrolls its pages without touching their settings, a long folder shows whole
// while the pointer rests on it, and no text of any page is cut without a tool tip, in English and Chinese.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "zqtest/DesktopUser.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::ShownWindow;
using zqtest::WidgetReport;

struct Language {
  const char* name;
  const char* lang;
  std::string appMenu;
  std::string preferences;
};

const Language kEnglish{"en", "en_US.UTF-8", "QuorvelPlayer", "Preferences…"};
const Language kChinese{"zh", "zh_CN.UTF-8", "Quorvel 播放器", "偏好设置…"};

// Each tab and a row its page shows.
const std::pair<const char*, const char*> kTabs[] = {
    {"perference.tab.general", "kPrefSetDefaultApp"},   {"perference.tab.play", "videoSpeedTypeKey"},
    {"perference.tab.capture", "screenShotSavedPath"},  {"perference.tab.subtitle", "kZQPlayerSubTitleFontColorKey"},
    {"perference.tab.network", "btDownloadSavePathKey"}, {"perference.tab.shortcut", "shortcutResetButton"}};

// A folder deep enough that its path is far wider than its row.
const std::string kLongFolder =
    "/tmp/quorvel-preference-test/a-folder-with-a-rather-long-name/and-another-one-below-it/"
    "screenshots-of-the-evening-films";

// The shown windows and the window manager's stacking, for a failure's message.
std::string describe(const WidgetReport& r) {
  std::string text;
  for (const auto& w : r.windows)
    text += "window " + std::to_string(w.id) + " " + w.className + " '" + w.title + "' flags " + w.flags +
            " transient for " + std::to_string(w.transientFor) + " at " + std::to_string(w.rect.x) + "," +
            std::to_string(w.rect.y) + " " + std::to_string(w.rect.width) + "x" + std::to_string(w.rect.height) + "\n";
  text += "stacking:";
  for (const unsigned long id : DesktopUser::stacking()) text += " " + std::to_string(id);
  return text;
}

bool inside(const zqtest::ScreenRect& outer, const zqtest::ScreenRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The player with its preference window open, driven with the pointer and the keyboard.
class PreferenceUser {
 public:
  explicit PreferenceUser(const Language& language, const std::string& defaults = "{}") : language_(language) {
    box_.writeDefaults(defaults);
  }
  ~PreferenceUser() {
    if (user_.pid() > 0) {
      ::kill(user_.pid(), SIGTERM);
      int status = 0;
      zqtest::waitExit(user_.pid(), &status);
    }
  }

  PlayerSandbox& box() { return box_; }
  DesktopUser& user() { return user_; }
  unsigned long player() const { return player_; }
  unsigned long window() const { return window_; }

  // Starts the player and opens the preference window from the application menu.
  ::testing::AssertionResult open() {
    if (user_.start({}, {{"LANG", language_.lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}}) <= 0)
      return ::testing::AssertionFailure() << "the player did not start";
    const auto bar = user_.waitReport([&](const WidgetReport& r) { return entry(r, "ZQMainMenuBar", language_.appMenu); });
    if (!bar) return ::testing::AssertionFailure() << "no application menu";
    player_ = bar->windows.front().id;
    DesktopUser::click(entry(*bar, "ZQMainMenuBar", language_.appMenu)->rect);
    const auto menu = user_.waitReport([&](const WidgetReport& r) { return entry(r, "QMenu", language_.preferences); });
    if (!menu) return ::testing::AssertionFailure() << "the application menu did not open";
    DesktopUser::click(entry(*menu, "QMenu", language_.preferences)->rect);
    const auto shown = user_.waitReport([&](const WidgetReport& r) { return r.widget("pageScrollView"); });
    if (!shown) return ::testing::AssertionFailure() << "no preference window";
    window_ = shown->widget("pageScrollView")->window;
    if (!zqtest::waitFor([&] { return DesktopUser::fullyShown(window_); }))
      return ::testing::AssertionFailure() << "the preference window is not on top";
    return ::testing::AssertionSuccess();
  }

  // Clicks a tab of the side list and waits until its page is shown (the row with that key, or any page).
  std::optional<WidgetReport> selectTab(const std::string& tab, const std::string& rowKey) {
    const auto before = user_.waitWidget(tab);
    if (!before || !DesktopUser::click(before->rect)) return std::nullopt;
    return user_.waitReport([&](const WidgetReport& r) { return r.widget(rowKey) != nullptr; });
  }

  // The shown widget of that class inside the row named by its key.
  static const ShownWidget* inRow(const WidgetReport& r, const std::string& key, const std::string& className) {
    const ShownWidget* row = r.widget(key);
    if (!row) return nullptr;
    for (const auto& w : r.widgets)
      if (w.window == row->window && w.className == className && inside(row->rect, w.rect)) return &w;
    return nullptr;
  }

  // A window of the program that is neither the player nor the preference window.
  const ShownWindow* opened(const WidgetReport& r) const {
    for (const auto& w : r.windows)
      if (w.id != player_ && w.id != window_ && !w.has('p')) return &w;
    return nullptr;
  }

  // The stored defaults as the player wrote them.
  std::string stored() const {
    return zqtest::readFile(box_.root() / "config" / "org.quorvel.QuorvelPlayerForMac" /
                            "org.quorvel.QuorvelPlayerForMac.json");
  }

  static const zqtest::ShownItem* entry(const WidgetReport& r, const std::string& view, const std::string& text) {
    for (const auto* item : r.itemsOf(view))
      if (item->text == text) return item;
    return nullptr;
  }

 private:
  Language language_;
  PlayerSandbox box_;
  DesktopUser user_{box_};
  unsigned long player_ = 0;
  unsigned long window_ = 0;
};

// What a user opens from the preference window, and how it is reached.
struct Opener {
  const char* name;
  const char* tab;
  const char* rowKey;        // the row holding the control, as it is found on the page
  const char* controlName;   // the control by object name, or
  const char* controlClass;  // the control by its class inside the row
};

class PreferenceOpens : public testing::TestWithParam<Opener> {};

TEST_P(PreferenceOpens, AboveTheWindowAndTheProgramAnswersOnceItIsClosed) {
  const Opener& opener = GetParam();
  PreferenceUser session(kEnglish);
  ASSERT_TRUE(session.open());
  auto page = session.selectTab(opener.tab, opener.rowKey);
  ASSERT_TRUE(page) << "the page of " << opener.tab << " did not show";
  const ShownWidget* control =
      *opener.controlName ? page->widget(opener.controlName) : PreferenceUser::inRow(*page, opener.rowKey, opener.controlClass);
  ASSERT_NE(control, nullptr) << "no control to open " << opener.name;
  ASSERT_TRUE(DesktopUser::click(control->rect));

  const auto shown = session.user().waitReport([&](const WidgetReport& r) { return session.opened(r) != nullptr; });
  ASSERT_TRUE(shown) << opener.name << " did not open";
  const ShownWindow dialog = *session.opened(*shown);
  EXPECT_EQ(dialog.transientFor, session.window()) << opener.name << " does not belong to the preference window";
  EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(dialog.id); }))
      << opener.name << " is hidden under another window\n" << describe(*shown);
  EXPECT_EQ(DesktopUser::topWindowAt(dialog.rect.centerX(), dialog.rect.centerY()), dialog.id);
  session.user().shot(std::string("preference-opens-") + opener.name);

  // Escape closes it, as the user who sees it would; then the window takes clicks again.
  ASSERT_TRUE(zqtest::waitFor([&] { return DesktopUser::activeWindow() == dialog.id || DesktopUser::activate(dialog.id); }));
  ASSERT_TRUE(DesktopUser::key("Escape"));
  ASSERT_TRUE(session.user().waitReport([&](const WidgetReport& r) { return r.window(dialog.id) == nullptr; }))
      << opener.name << " did not close on Escape";
  EXPECT_TRUE(session.selectTab("perference.tab.network", "dmrKey")) << "the preference window refuses clicks";
}

INSTANTIATE_TEST_SUITE_P(
    Openers, PreferenceOpens,
    testing::Values(Opener{"default-player", "perference.tab.general", "kPrefSetDefaultApp", "", "ZQPreferenceBorderedButton"},
                    Opener{"restore-shortcuts", "perference.tab.shortcut", "shortcutResetButton", "shortcutResetButton", ""},
                    Opener{"colour-panel", "perference.tab.subtitle", "kZQPlayerSubTitleFontColorKey", "", "ZQColorWell"}),
    [](const testing::TestParamInfo<Opener>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// The wheel over a setting's control that the user has not picked scrolls the page and changes nothing.
TEST(PreferenceWheel, OverAnUnfocusedControlScrollsThePageAndLeavesTheSettingAlone) {
  struct Case {
    const char* rowKey;
    const char* controlClass;
  };
  PreferenceUser session(kEnglish);
  ASSERT_TRUE(session.open());
  for (const Case& c : {Case{"videoSpeedTypeKey", "QComboBox"}, Case{"multipleSizeRangeKey", "QComboBox"},
                        Case{"defaultMultipleSizeKey", "QSlider"}, Case{"seekDurationKey", "QComboBox"}}) {
    SCOPED_TRACE(c.rowKey);
    // Another tab first: the page then shows again from its top.
    ASSERT_TRUE(session.selectTab("perference.tab.general", "kPrefSetDefaultApp"));
    const auto page = session.selectTab("perference.tab.play", c.rowKey);
    ASSERT_TRUE(page);
    const ShownWidget* control = PreferenceUser::inRow(*page, c.rowKey, c.controlClass);
    ASSERT_NE(control, nullptr);
    const ShownWidget before = *control;
    const int rowTop = page->widget(c.rowKey)->rect.y;
    const std::string storedBefore = session.stored();
    ASSERT_TRUE(DesktopUser::wheel(before.rect.centerX(), before.rect.centerY(), 10));
    // The page moves up under the pointer as it scrolls.
    const auto after = session.user().waitReport([&](const WidgetReport& r) {
      const ShownWidget* row = r.widget(c.rowKey);
      return row && row->rect.y < rowTop;
    });
    EXPECT_TRUE(after) << "the page did not scroll";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // any late wheel event has arrived
    const auto now = session.user().report();
    ASSERT_TRUE(now);
    const ShownWidget* moved = PreferenceUser::inRow(*now, c.rowKey, c.controlClass);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->text, before.text);
    EXPECT_EQ(session.stored().find(c.rowKey), std::string::npos) << session.stored();
    // No other control that passed under the pointer changed either.
    EXPECT_EQ(session.stored(), storedBefore);
  }
}

// Resting the pointer on a folder too long for its row shows the whole path until the pointer leaves.
TEST(PreferenceFolderRow, ALongPathShowsWholeInAPopoverThatStays) {
  PreferenceUser session(kEnglish, "{\"screenShotSavedPath\": \"" + kLongFolder + "\"}");
  ASSERT_TRUE(session.open());
  const auto page = session.selectTab("perference.tab.capture", "screenShotSavedPath");
  ASSERT_TRUE(page);
  const ShownWidget* row = page->widget("screenShotSavedPath");
  ASSERT_NE(row, nullptr);
  const ShownWidget* path = nullptr;
  for (const auto& w : page->widgets)
    if (w.className == "ZQLabel" && inside(row->rect, w.rect) && w.text == kLongFolder) path = &w;
  ASSERT_NE(path, nullptr) << "the row does not show the stored folder";
  ASSERT_TRUE(path->has('c')) << "the folder fits its row: the test needs a longer one";
  const auto popover = [&](const WidgetReport& r) -> const ShownWindow* {
    for (const auto& w : r.windows) {
      if (w.id == session.player() || w.id == session.window()) continue;
      for (const auto* shown : r.widgetsOf(w.id))
        if (shown->text == kLongFolder && !shown->has('c')) return &w;
    }
    return nullptr;
  };
  ASSERT_TRUE(DesktopUser::moveTo(path->rect.x + 20, path->rect.centerY()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(DesktopUser::moveTo(path->rect.x + 30, path->rect.centerY()));
  const auto shown = session.user().waitReport([&](const WidgetReport& r) { return popover(r) != nullptr; });
  ASSERT_TRUE(shown) << "no popover with the whole path";
  session.user().shot("preference-folder-popover");
  // It stays while the pointer rests there and moves along the path.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(DesktopUser::moveTo(path->rect.x + 60, path->rect.centerY()));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto still = session.user().report();
  ASSERT_TRUE(still);
  EXPECT_NE(popover(*still), nullptr) << "the popover closed while the pointer rests on the path";
  // And goes when the pointer leaves the path.
  ASSERT_TRUE(DesktopUser::moveTo(row->rect.x + 5, row->rect.y + row->rect.height + 40));
  EXPECT_TRUE(session.user().waitReport([&](const WidgetReport& r) { return popover(r) == nullptr; }));
}

// Every page, in both languages and with a long folder stored: no text is cut unless a tool tip shows it whole.
class PreferencePages : public testing::TestWithParam<Language> {};

TEST_P(PreferencePages, ShowEveryTextWholeOrWithATooltip) {
  const Language& language = GetParam();
  const std::string folders = "{\"screenShotSavedPath\": \"" + kLongFolder + "\", \"GIFSavedPath\": \"" + kLongFolder +
                              "\", \"subtitlePath\": \"" + kLongFolder + "\", \"btDownloadSavePathKey\": \"" +
                              kLongFolder + "\"}";
  PreferenceUser session(language, folders);
  ASSERT_TRUE(session.open());
  for (const auto& [tab, rowKey] : kTabs) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(session.selectTab(tab, rowKey)) << "the page did not show";
    const auto offenders = [&](const WidgetReport& r) {
      std::vector<const ShownWidget*> cut;
      for (const auto& w : r.widgets) {
        if (w.window != session.window() || !w.has('c') || w.has('t')) continue;
        if (w.text == kLongFolder) continue;  // shown whole in the folder row's popover, tested above
        cut.push_back(&w);
      }
      return cut;
    };
    // The page's layout settles over a few turns of its loop: a clean page passes at once.
    auto page = session.user().waitReport([&](const WidgetReport& r) { return r.widget(rowKey) && offenders(r).empty(); });
    if (!page) page = session.user().report();
    ASSERT_TRUE(page);
    session.user().shot(std::string("preference-") + language.name + "-" + (tab + std::string("perference.tab.").size()));
    for (const ShownWidget* w : offenders(*page))
      ADD_FAILURE() << w->className << " '" << w->objectName << "' shows '" << w->text << "' cut at " << w->rect.width
                    << "x" << w->rect.height;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PreferencePages, testing::Values(kEnglish, kChinese),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
