// Texts of the feedback window, the cast list's empty page and the address row's play button, opened
// with the pointer and the keyboard as a user does, in English and in Chinese: every text is shown whole,
// or cut with a tool tip that shows it whole, and lies inside its window (and its button).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

#include "zqtest/DesktopUser.h"
#include "zqtest/NetNamespace.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;

bool gInNamespace = false;

struct Language {
  const char* name;
  const char* lang;
  std::string help, feedback, castTool, magnet;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

bool inside(const zqtest::ScreenRect& outer, const zqtest::ScreenRect& r) {
  return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
         r.y + r.height <= outer.y + outer.height;
}

// Every shown text of the window: not cut unless a tool tip shows it whole, and inside the window.
std::vector<std::string> badTexts(const WidgetReport& r, unsigned long window) {
  std::vector<std::string> bad;
  const auto* shown = r.window(window);
  if (!shown) return {"window gone"};
  for (const ShownWidget* w : r.widgetsOf(window)) {
    if (w->text.empty() || w->has('h')) continue;
    if (w->has('c') && !w->has('t')) bad.push_back("cut: " + w->className + " \"" + w->text + "\"");
    if (!inside(shown->rect, w->rect)) bad.push_back("outside its window: " + w->className + " \"" + w->text + "\"");
  }
  return bad;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

const zqtest::ShownItem* entry(const WidgetReport& r, const std::string& view, const std::string& text) {
  for (const auto* item : r.itemsOf(view))
    if (item->text == text) return item;
  return nullptr;
}

// The shown window other than the player's (and other than a menu or popover).
unsigned long otherWindow(const WidgetReport& r, unsigned long player) {
  for (const auto& w : r.windows)
    if (w.id != player && !w.has('p') && w.className != "ZQPopover") return w.id;
  return 0;
}

class TextFitDesktop : public testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (!gInNamespace) GTEST_SKIP() << "no private network namespace";
    ASSERT_GT(user.start({}, {{"LANG", GetParam().lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"SDL_AUDIODRIVER", "dummy"}}), 0);
    const auto first = user.waitReport([](const WidgetReport& r) { return r.itemsOf("ZQMainMenuBar").size() == 3; });
    ASSERT_TRUE(first) << "no player window with its menu bar";
    player = first->windows.front().id;
  }
  void TearDown() override {
    if (user.pid() <= 0) return;
    ::kill(user.pid(), SIGTERM);
    int status = 0;
    zqtest::waitExit(user.pid(), &status);
  }
  std::string shotName(const std::string& what) const { return "textfit-" + what + "-" + GetParam().name; }

  PlayerSandbox box;
  DesktopUser user{box};
  unsigned long player = 0;
};

TEST_P(TextFitDesktop, TheFeedbackWindowShowsItsTextsWhole) {
  const Language& language = GetParam();
  const auto bar = user.report();
  ASSERT_TRUE(bar);
  const auto* help = entry(*bar, "ZQMainMenuBar", language.help);
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(DesktopUser::click(help->rect));
  const auto menu = user.waitReport([&](const WidgetReport& r) { return entry(r, "QMenu", language.feedback); });
  ASSERT_TRUE(menu) << "the help menu did not open with its feedback entry";
  ASSERT_TRUE(DesktopUser::click(entry(*menu, "QMenu", language.feedback)->rect));
  unsigned long window = 0;
  const auto form = user.waitReport([&](const WidgetReport& r) {
    window = otherWindow(r, player);
    return window && r.widget("ZQFeedbackView") && r.widgetsOf(window).size() > 10;
  });
  ASSERT_TRUE(form) << "no feedback window";
  user.shot(shotName("feedback"));
  EXPECT_EQ(joined(badTexts(*form, window)), "");
  // The form's reasons can still be ticked with the pointer.
  const auto* reason = form->widgetWithText(language.name == std::string("en") ? "Sound and picture out of sync" : "声音画面不同步");
  ASSERT_NE(reason, nullptr);
  EXPECT_TRUE(inside(form->window(window)->rect, reason->rect));
}

TEST_P(TextFitDesktop, TheCastListWithNoDeviceShowsItsTextsWhole) {
  const Language& language = GetParam();
  const auto tool = user.waitWidget("toolButton");
  ASSERT_TRUE(tool) << "no tool button";
  ASSERT_TRUE(DesktopUser::click(tool->rect));
  const auto popover = user.waitReport([&](const WidgetReport& r) { return r.widgetWithText(language.castTool); });
  ASSERT_TRUE(popover) << "the tool list did not open with its cast entry";
  ASSERT_TRUE(DesktopUser::click(popover->widgetWithText(language.castTool)->rect));
  unsigned long window = 0;
  // The search runs for a few seconds, then the empty page shows.
  const auto empty = user.waitReport([&](const WidgetReport& r) {
    window = otherWindow(r, player);
    const auto* text = r.widget("emptyText");
    return window && text && !text->has('h') && r.widget("emptyMessage");
  });
  ASSERT_TRUE(empty) << "the cast list did not show its empty page";
  user.shot(shotName("castlist"));
  EXPECT_EQ(joined(badTexts(*empty, window)), "");
}

TEST_P(TextFitDesktop, TheMagnetTextStaysInsideThePlayButton) {
  const Language& language = GetParam();
  const auto field = user.waitWidget("openResourceUrlTF");
  ASSERT_TRUE(field) << "no address field";
  ASSERT_TRUE(DesktopUser::click(field->rect));
  ASSERT_TRUE(DesktopUser::type("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"));
  const auto typed = user.waitReport([&](const WidgetReport& r) { return r.widgetWithText(language.magnet); });
  ASSERT_TRUE(typed) << "the play button's text did not change for the magnet link";
  user.shot(shotName("magnet"));
  const ShownWidget* label = typed->widgetWithText(language.magnet);
  // The play button is the smallest button under the label's centre.
  const ShownWidget* button = nullptr;
  for (const auto& w : typed->widgets) {
    if (w.className != "ZQButton" || !w.rect.contains(label->rect.centerX(), label->rect.centerY())) continue;
    if (!button || w.rect.width * w.rect.height < button->rect.width * button->rect.height) button = &w;
  }
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(inside(button->rect, label->rect)) << "label " << label->rect.x << "+" << label->rect.width << " button "
                                                 << button->rect.x << "+" << button->rect.width;
  EXPECT_FALSE(label->has('c') && !label->has('t'));
  EXPECT_FALSE(label->has('p'));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TextFitDesktop,
    testing::Values(Language{"en", "en_US.UTF-8", "Help", "Feedback...", "Cast to a device", "Open magnet link"},
                    Language{"zh", "zh_CN.UTF-8", "帮助", "意见反馈...", "向外投屏", "解析磁力链"}),
    [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  gInNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!gInNamespace) std::fprintf(stderr, "text fit desktop test skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
