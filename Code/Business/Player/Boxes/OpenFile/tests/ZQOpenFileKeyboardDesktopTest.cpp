// The address field of an empty window in the whole program under a window manager: an address typed
// there and opened with Return plays, and then the player's own keys work at once (Space pauses, Right
// seeks) without a click on the picture. In English and in Chinese; the screen is saved before and after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zqtest/DesktopTest.h"
#include "zqtest/LoopbackHttpServer.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

using Language = zqtest::DesktopLanguage;

class OpenFileKeyboardDesktop : public testing::TestWithParam<Language> {};

bool makeClip(const fs::path& out) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=60 "
      "-f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "
      "-movflags +faststart '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

// No text input of the player holds the keyboard.
bool keyboardIsThePlayers(const WidgetReport& r) {
  return r.focusClass.find("TextField") == std::string::npos && r.focusClass != "QLineEdit";
}

TEST_P(OpenFileKeyboardDesktop, AfterAnAddressOpenedWithReturnSpaceAndArrowsReachThePlayer) {
  const Language& language = GetParam();
  PlayerSandbox box;
  const fs::path clip = box.root() / "served.mp4";
  ASSERT_TRUE(makeClip(clip)) << "ffmpeg could not make the clip";
  zqtest::LoopbackHttpServer server;
  server.serveFile("/served.mp4", clip.string(), "video/mp4");

  DesktopUser user(box);
  ASSERT_GT(user.start({}, {{"LANG", language.lang}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"SDL_AUDIODRIVER", "dummy"}}), 0);
  const auto field = user.waitWidget("openResourceUrlTF", [](const zqtest::ShownWidget& w) { return !w.has('h'); });
  ASSERT_TRUE(field) << "the address field is not on the screen";
  ASSERT_TRUE(DesktopUser::click(field->rect));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return r.focusName == "openResourceUrlTF"; }))
      << "a click on the address field did not give it the keyboard";
  ASSERT_TRUE(DesktopUser::type(server.url("/served.mp4")));
  user.shot(std::string("openfile-address-") + language.name);
  ASSERT_TRUE(DesktopUser::key("Return"));
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();

  // The surface went away with the field: the keyboard is the player's again.
  const auto played = user.waitReport([](const WidgetReport& r) { return !r.widget("openResourceUrlTF"); });
  ASSERT_TRUE(played) << "the open surface stayed on the screen";
  EXPECT_TRUE(keyboardIsThePlayers(*played)) << "the keyboard went to " << played->focusClass << " "
                                             << played->focusName;
  user.shot(std::string("openfile-playing-") + language.name);

  const size_t pausesBefore = zqtest::occurrences(box.log(), "onPlayStatusChange, allowSleep");
  ASSERT_TRUE(DesktopUser::key("space"));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "onPlayStatusChange, allowSleep") > pausesBefore; }))
      << "Space did not pause\n" << box.log();

  const size_t seeksBefore = zqtest::occurrences(box.log(), "[Leak]accurate-");
  ASSERT_TRUE(DesktopUser::key("Right"));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "[Leak]accurate-") > seeksBefore; }))
      << "Right did not seek\n" << box.log();

  ::kill(user.pid(), SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(user.pid(), &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenFileKeyboardDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
