// The playlist panel in the whole program under a window manager: opened with D and closed by itself
// (Ctrl+Right plays the next entry, or the window is maximised while its search field is being edited),
// it leaves the keyboard to the player. Letters typed then do not filter the list (the reopened panel
// shows the same rows and an empty search field) and Space pauses. In English and in Chinese; the
// screen is saved with the panel open, after it closed and once reopened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

using Language = zqtest::DesktopLanguage;

// How the panel closes itself: Ctrl+Right plays the next entry (a source change closes it), or the user
// first clicks into its search field and then maximises the window from its title bar (a resize closes it).
enum class Closing { nextEntry, maximiseWhileSearching };

class PlayListKeyboardDesktop : public testing::TestWithParam<std::tuple<Language, Closing>> {};

bool makeClip(const fs::path& out, const std::string& size) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=" + size + ":r=25:d=60 "
      "-f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
      out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// The panel is on the screen: its search field and its list, with at least the rows asked for.
bool panelShown(const WidgetReport& r, size_t rows) {
  const auto* field = r.widget("keywordsTF");
  const auto* table = r.widget("playListTable");
  return field && !field->has('h') && table && !table->has('h') && r.itemsOf("playListTable").size() >= rows;
}

// Waits for the panel on the screen and at rest: its search field in the same place in two reports in a row.
std::optional<WidgetReport> waitPanelAtRest(DesktopUser& user, size_t rows) {
  std::optional<zqtest::ScreenRect> last;
  return user.waitReport([&](const WidgetReport& r) {
    if (!panelShown(r, rows)) return last.reset(), false;
    const auto place = r.widget("keywordsTF")->rect;
    const bool still = last && last->x == place.x && last->y == place.y;
    last = place;
    return still;
  });
}

// The panel slid out of the window: its search field is gone or shows nothing of itself.
bool panelGone(const WidgetReport& r) {
  const auto* field = r.widget("keywordsTF");
  return !field || field->has('h');
}

// What the report shows of the panel, for a failure's message.
std::string describePanel(const std::optional<WidgetReport>& r) {
  if (!r) return "no report";
  std::string text = "focus " + r->focusClass + " " + r->focusName + "; rows " + std::to_string(r->itemsOf("playListTable").size());
  for (const char* name : {"keywordsTF", "playListTable"}) {
    if (const auto* w = r->widget(name))
      text += std::string("; ") + name + " " + std::to_string(w->rect.x) + "," + std::to_string(w->rect.y) + " " +
              std::to_string(w->rect.width) + "x" + std::to_string(w->rect.height) + " [" + w->flags + "] in window " +
              (r->window(w->window) ? std::to_string(r->window(w->window)->rect.x + r->window(w->window)->rect.width) : "?");
  }
  return text;
}

std::vector<int> rowsOf(const WidgetReport& r) {
  std::vector<int> rows;
  for (const auto* item : r.itemsOf("playListTable")) rows.push_back(item->row);
  return rows;
}

TEST_P(PlayListKeyboardDesktop, APanelThatClosedItselfLeavesTheKeysToThePlayer) {
  const auto& [language, closing] = GetParam();
  const std::string shotName = std::string(language.name) + (closing == Closing::nextEntry ? "-next" : "-maximise");
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  // The next entry has another size: the window fits itself to it.
  ASSERT_TRUE(makeClip(folder / "alpha.mp4", "320x240"));
  ASSERT_TRUE(makeClip(folder / "bravo.mp4", "640x360"));
  ASSERT_TRUE(makeClip(folder / "charlie.mp4", "320x240"));

  DesktopUser user(box);
  ASSERT_GT(user.start({(folder / "alpha.mp4").string()},
                       {{"LANG", language.lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"SDL_AUDIODRIVER", "dummy"}}),
            0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  // A resize closes the panel: the window first takes the size it fits to its picture.
  zqtest::WindowRect fitted;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &fitted); }));
  const auto first = user.waitReport([](const WidgetReport& r) { return !r.windows.empty(); });
  ASSERT_TRUE(first);
  ASSERT_TRUE(DesktopUser::activate(first->windows.front().id));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));

  // D opens the panel with the three entries of the folder.
  ASSERT_TRUE(DesktopUser::key("d"));
  const auto open = waitPanelAtRest(user, 3);
  ASSERT_TRUE(open) << "D did not open the panel with the folder's three entries: " << describePanel(user.report());
  const std::vector<int> rows = rowsOf(*open);
  user.shot("playlist-open-" + shotName);

  if (closing == Closing::nextEntry) {
    const size_t sourcesBefore = zqtest::occurrences(box.log(), "play source: ");
    ASSERT_TRUE(DesktopUser::key("ctrl+Right"));
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "play source: ") > sourcesBefore; }))
        << "Ctrl+Right did not play the next entry\n" << box.log();
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "[EngineBox]onVideoHeader") >= 2; })) << box.log();
  } else {
    ASSERT_TRUE(DesktopUser::click(open->widget("keywordsTF")->rect));
    ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return r.focusName == "keywordsTF"; }))
        << "a click on the search field did not give it the keyboard";
    const auto& window = open->windows.front().rect;
    ASSERT_TRUE(DesktopUser::doubleClick(window.centerX(), window.y - 10));  // the title bar
  }
  const auto closed = user.waitReport([](const WidgetReport& r) { return panelGone(r); });
  ASSERT_TRUE(closed) << "the panel did not close itself";
  EXPECT_NE(closed->focusName, "keywordsTF") << "the hidden search field kept the keyboard";
  user.shot("playlist-closed-" + shotName);

  // Letters typed now are no search, and Space pauses.
  ASSERT_TRUE(DesktopUser::type("zxc"));
  const size_t pausesBefore = zqtest::occurrences(box.log(), "onPlayStatusChange, allowSleep");
  ASSERT_TRUE(DesktopUser::key("space"));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "onPlayStatusChange, allowSleep") > pausesBefore; }))
      << "Space did not pause\n" << box.log();

  zqtest::WindowRect settled;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::settledWindow(user.pid(), &settled); }));
  ASSERT_TRUE(DesktopUser::key("d"));
  const auto reopened = waitPanelAtRest(user, 1);
  ASSERT_TRUE(reopened) << "D did not open the panel again: " << describePanel(user.report());
  EXPECT_EQ(rowsOf(*reopened), rows) << "the list was filtered";
  EXPECT_EQ(reopened->widget("keywordsTF")->text, "");
  user.shot("playlist-reopened-" + shotName);

  ::kill(user.pid(), SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(user.pid(), &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    LanguagesAndClosings, PlayListKeyboardDesktop,
    testing::Combine(zqtest::desktopLanguages(),
                     testing::Values(Closing::nextEntry, Closing::maximiseWhileSearching)),
    [](const testing::TestParamInfo<std::tuple<Language, Closing>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Closing::nextEntry ? "_nextEntry" : "_maximiseWhileSearching");
    });

}  // namespace
