// The window's menu bar as a user meets it on a desktop, in English and in Chinese: its titles and
// entries read in the user's language, and a click on a title and then on an entry opens what it names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "zqtest/DesktopUser.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;

struct Language {
  const char* name;
  const char* lang;
  std::vector<std::string> titles;
  std::string about;
  std::string preferences;
};

class PlayerMenuDesktop : public testing::TestWithParam<Language> {};

const zqtest::ShownItem* entry(const WidgetReport& r, const std::string& view, const std::string& text) {
  for (const auto* item : r.itemsOf(view))
    if (item->text == text) return item;
  return nullptr;
}

std::vector<std::string> texts(const WidgetReport& r, const std::string& view) {
  std::vector<std::string> found;
  for (const auto* item : r.itemsOf(view)) found.push_back(item->text);
  return found;
}

TEST_P(PlayerMenuDesktop, TitlesAndEntriesReadInTheUsersLanguageAndOpenWhatTheyName) {
  const Language& language = GetParam();
  PlayerSandbox box;
  DesktopUser user(box);
  ASSERT_GT(user.start({}, {{"LANG", language.lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}}), 0);
  const auto bar = user.waitReport([](const WidgetReport& r) { return r.itemsOf("ZQMainMenuBar").size() == 3; });
  ASSERT_TRUE(bar) << "no menu bar with three menus";
  EXPECT_EQ(texts(*bar, "ZQMainMenuBar"), language.titles);

  // The application menu opens under a click on its title, and its entries are in the same language.
  const auto* title = entry(*bar, "ZQMainMenuBar", language.titles.front());
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(DesktopUser::click(title->rect));
  const auto menu = user.waitReport([&](const WidgetReport& r) { return entry(r, "QMenu", language.preferences); });
  ASSERT_TRUE(menu) << "the application menu did not open, or lacks its preferences entry";
  EXPECT_NE(entry(*menu, "QMenu", language.about), nullptr);
  user.shot(std::string("menu-app-") + language.name);

  // Its preferences entry opens the preference window above the player window.
  ASSERT_TRUE(DesktopUser::click(entry(*menu, "QMenu", language.preferences)->rect));
  const auto windows = user.waitReport([](const WidgetReport& r) { return r.windows.size() >= 2; });
  ASSERT_TRUE(windows) << "no preference window";
  const unsigned long player = bar->windows.front().id;
  unsigned long preference = 0;
  for (const auto& w : windows->windows)
    if (w.id != player) preference = w.id;
  ASSERT_NE(preference, 0u);
  EXPECT_TRUE(zqtest::waitFor([&] { return DesktopUser::fullyShown(preference); }));
  ::kill(user.pid(), SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(user.pid(), &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PlayerMenuDesktop,
    testing::Values(Language{"en", "en_US.UTF-8", {"QuorvelPlayer", "File", "Help"}, "About Quorvel Player", "Preferences…"},
                    Language{"zh", "zh_CN.UTF-8", {"Quorvel 播放器", "文件", "帮助"}, "关于 Quorvel 播放器", "偏好设置…"}),
    [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
