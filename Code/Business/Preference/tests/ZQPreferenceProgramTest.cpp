// The whole program under the test's X server: Ctrl+, opens the preference window on its first
// tab; choosing another seek duration there changes how far the Right arrow seeks in the player
// window. The places to click are taken from the same views built here, on the same display.
// With ZQ_PREFERENCE_SCREENSHOT set, the screen with the window open is saved there as PNG.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSelectSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceSectionView.h"
#include "Business/Preference/View/Window/ZQPreferenceView.h"
#include "Platform/Resources/ResourceLookup.h"
#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;
using zqtest::WindowRect;

std::filesystem::path makeClip(const PlayerSandbox& box) {
  const auto clip = box.root() / "long.mp4";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=120 "
      "-f lavfi -i sine=frequency=440:duration=120 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac "
      "-shortest '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

// Every seek target the engine has logged so far, in order, from its log files in the sandbox.
std::vector<long long> seekTargets(const PlayerSandbox& box) {
  std::vector<long long> targets;
  static const std::regex line("AppleCorvex, seek (-?[0-9]+) accurate");
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(box.root(), error)) {
    if (!entry.is_regular_file() || entry.path().filename().string().rfind("engine_", 0) != 0) continue;
    const std::string text = zqtest::readFile(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) targets.push_back(std::stoll((*it)[1]));
  }
  return targets;
}

// The seek the next Right arrow makes, after the ones already logged.
std::optional<long long> seekWithRight(const PlayerSandbox& box) {
  const std::size_t before = seekTargets(box).size();
  if (!zqtest::pressKey("Right")) return std::nullopt;
  if (!zqtest::waitFor([&] { return seekTargets(box).size() > before; })) return std::nullopt;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the seek settle
  return seekTargets(box).back();
}

std::optional<WindowRect> windowOfSize(pid_t pid, int width, int height) {
  for (const auto& w : zqtest::windowsOf(pid)) {
    if (w.width == width && w.height == height) return w;
  }
  return std::nullopt;
}

// Where, inside the preference window, the tab row and the seek-duration pop-up lie: the same
// views the program builds, laid out here with the same fonts and sizes.
struct Places {
  QPoint playbackTab;
  QPoint seekDurationPopUp;
  int seekDurationIndex30 = -1;
  int seekDurationIndexNow = -1;
};

std::optional<Places> placesInPreferenceWindow() {
  zq::platform::setResourceDirectory(std::filesystem::path(ZQ_BIN_DIR) / "Resources");
  ZQPreferenceFilterContext context = ZQPreferenceFilterContext::current();
  context.reviewEnabled = true;
  auto data = ZQPreferenceParser::parse(ZQPreferenceParser::resourcePath(), context);
  if (!data || !data->items) return std::nullopt;
  ZQPreferenceView view;
  view.resize(ZQPreferenceView::kWidth, ZQPreferenceView::kHeight);
  view.reload(data);
  view.show();
  QApplication::processEvents();
  Places places;
  for (int row = 0; row < view.tableItemView()->rowCount(); ++row) {
    if (view.tableItemView()->data[static_cast<std::size_t>(row)]->name != "perference.tab.play") continue;
    const QRect rect = view.tableItemView()->visualRect(view.tableItemView()->model()->index(row, 0));
    places.playbackTab = view.tableItemView()->viewport()->mapTo(&view, rect.center());
    view.tableItemView()->selectRow(row);
  }
  // The page's layout settles over a few turns of the loop.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  for (auto* section : view.pageView()->sections()) {
    for (auto* cell : section->cells()) {
      auto* select = dynamic_cast<ZQPreferenceSelectSectionCell*>(cell);
      if (!select || !select->optionData() || select->optionData()->key != "seekDurationKey") continue;
      const auto& options = *select->optionData()->selectChild;
      for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->value == "30") places.seekDurationIndex30 = static_cast<int>(i);
      }
      for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->value == select->optionData()->defaultValue) places.seekDurationIndexNow = static_cast<int>(i);
      }
      QComboBox* box = select->popUpButton();
      places.seekDurationPopUp = box->mapTo(&view, box->rect().center());
    }
  }
  view.hide();
  if (places.seekDurationIndex30 < 0 || places.seekDurationIndexNow < 0 || places.playbackTab.isNull()) return std::nullopt;
  return places;
}

// Gives the keyboard to the process's visible window of that size, as a click on its title
// would under a window manager (there is none on the test's display).
bool focusWindowOfSize(pid_t pid, int width, int height) {
  const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(pid);
  FILE* ids = ::popen(search.c_str(), "r");
  if (!ids) return false;
  char line[64];
  bool focused = false;
  while (!focused && std::fgets(line, sizeof line, ids)) {
    const std::string id = std::to_string(std::strtoull(line, nullptr, 10));
    const std::string shape = "xdotool getwindowgeometry --shell " + id;
    FILE* geometry = ::popen(shape.c_str(), "r");
    if (!geometry) continue;
    std::string text;
    for (char part[128]; std::fgets(part, sizeof part, geometry);) text += part;
    ::pclose(geometry);
    if (text.find("WIDTH=" + std::to_string(width) + "\n") == std::string::npos ||
        text.find("HEIGHT=" + std::to_string(height) + "\n") == std::string::npos)
      continue;
    focused = std::system(("xdotool windowfocus --sync " + id).c_str()) == 0;
  }
  ::pclose(ids);
  return focused;
}

bool storedSeekDurationIs(const PlayerSandbox& box, const std::string& value) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(box.root(), error)) {
    if (entry.path().filename() != "org.quorvel.QuorvelPlayerForMac.json") continue;
    const std::string text = zqtest::readFile(entry.path());
    if (text.find("\"seekDurationKey\"") != std::string::npos && text.find("\"" + value + "\"") != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

TEST(PreferenceProgram, CtrlCommaOpensTheWindowAndItsSeekDurationChangesTheRightArrow) {
  PlayerSandbox box;
  // The views built here read settings too: from a store of their own in the sandbox, with the
  // test's own folders there as well, never the user's.
  const auto tester = box.root() / "tester";
  std::filesystem::create_directories(tester);
  ::setenv("HOME", tester.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (tester / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (tester / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (tester / ".cache").c_str(), 1);
  static int argc = 1;
  static char name[] = "preference-program-test";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  zq::platform::UserDefaults layoutStore(tester / "defaults.json");
  ZQPreference::useDefaults(&layoutStore);

  const auto clip = makeClip(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  pid_t player = zqtest::startPlayer(box, {clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  WindowRect playerWindow;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, player, &playerWindow); }));

  // The keys go to the window under the pointer: over the video, clear of the bar.
  const int overVideoX = playerWindow.x + playerWindow.width / 2;
  const int overVideoY = playerWindow.y + playerWindow.height / 3;
  ASSERT_TRUE(zqtest::pointerTo(overVideoX, overVideoY, false));
  ASSERT_TRUE(zqtest::pressKey("space"));  // paused, so each seek starts from the last one's target
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const auto first = seekWithRight(box);
  ASSERT_TRUE(first) << box.log();
  const auto second = seekWithRight(box);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second - *first, 5000) << "the shipped seek duration";

  ASSERT_TRUE(zqtest::pressKey("ctrl+comma"));
  std::optional<WindowRect> preferences;
  ASSERT_TRUE(zqtest::waitFor([&] { return (preferences = windowOfSize(player, 850, 600)).has_value(); }))
      << "Ctrl+, opened no preference window\n" << box.log();
  EXPECT_TRUE(box.logHas("function check: init(coder:) in QuorvelPlayerForMac.ZQPreferenceWindowController"));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  if (const char* keep = ::getenv("ZQ_PREFERENCE_SCREENSHOT"); keep && *keep) zqtest::saveScreen(keep);

  const auto places = placesInPreferenceWindow();
  ASSERT_TRUE(places) << "the shipped description has no playback tab with a seek duration";
  ASSERT_TRUE(zqtest::pointerTo(preferences->x + places->playbackTab.x(), preferences->y + places->playbackTab.y(), true));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  ASSERT_TRUE(zqtest::pointerTo(preferences->x + places->seekDurationPopUp.x(),
                                preferences->y + places->seekDurationPopUp.y(), true));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  for (int i = places->seekDurationIndexNow; i < places->seekDurationIndex30; ++i) {
    ASSERT_TRUE(zqtest::pressKey("Down"));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ASSERT_TRUE(zqtest::pressKey("Return"));
  EXPECT_TRUE(zqtest::waitFor([&] { return storedSeekDurationIs(box, "30"); })) << "the choice reaches the store";

  // Back in the player window the same key now seeks 30 seconds.
  ASSERT_TRUE(focusWindowOfSize(player, playerWindow.width, playerWindow.height));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto third = seekWithRight(box);
  ASSERT_TRUE(third);
  EXPECT_EQ(*third - *second, 30000);

  ::kill(player, SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(player, &status));
  ZQPreference::useDefaults(nullptr);
}
