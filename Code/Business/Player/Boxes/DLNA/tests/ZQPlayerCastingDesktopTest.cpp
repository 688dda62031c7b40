// Casting as a user meets it, in a private network namespace with a television of the test's own:
// the list offers the TV but never the player's own renderer, "play here again" stops the TV and
// plays on here, and a TV that answers late still shows up in the list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScriptedController.h"
#include "zqtest/ScriptedRenderer.h"
#include "zqtest/TempDir.h"

namespace {

bool g_inNamespace = false;

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;

// The UUID the player's renderer was started with, from its log line.
std::string ownRendererUUID(const PlayerSandbox& box) {
  std::istringstream lines(box.log());
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("startDMR ");
    if (at == std::string::npos) continue;
    found = line.substr(line.find_last_of(' ') + 1);
  }
  return found;
}

size_t logCount(const PlayerSandbox& box, const std::string& text) {
  const std::string log = box.log();
  size_t count = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

const ShownWidget* textIn(const WidgetReport& report, unsigned long window, const std::string& text) {
  for (const auto* widget : report.widgetsOf(window))
    if (widget->text == text) return widget;
  return nullptr;
}

class Casting : public zqtest::DesktopTest {};

TEST_P(Casting, TheListOffersTheTVButNeverThisPlayerAndPlayHereAgainStopsTheTV) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  box.writeDefaults(R"({"dmrKey": true})");
  DesktopUser user(box);
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer tv("renderer-living-room", "Living room TV", peerDir.str());
  ASSERT_TRUE(tv.ok());
  zqtest::ScriptedController controller;
  zqtest::WindowRect picture;
  const unsigned long player = startPlaying(user, box, "cast.mp4", &picture);
  ASSERT_NE(player, 0u) << box.log();

  // The player's own renderer is on the network, under a name that carries the host's.
  std::string uuid;
  ASSERT_TRUE(zqtest::waitFor([&] { return !(uuid = ownRendererUUID(box)).empty(); })) << box.log();
  zqtest::ScriptedController::Renderer own;
  ASSERT_TRUE(controller.waitFor("uuid:" + uuid, &own, 60)) << uuid;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_NE(own.name.find(host), std::string::npos) << own.name;

  const auto cast = openFromToolPopover(user, "boxes.tool.dlna.dms");
  ASSERT_TRUE(cast) << "no cast window";
  // Once the search is over the TV is listed, and this player is not.
  const std::string finding = t("boxes.tool.dlna.dms.finding");
  const auto searched = user.waitReport([&](const WidgetReport& r) {
    return textIn(r, cast->id, "Living room TV") && !textIn(r, cast->id, finding);
  });
  ASSERT_TRUE(searched) << "the TV was not listed";
  EXPECT_EQ(textIn(*searched, cast->id, own.name), nullptr) << "the player offers itself: " << own.name;
  user.shot(std::string("cast-list-") + GetParam().name);

  DesktopUser::click(textIn(*searched, cast->id, "Living room TV")->rect);
  const std::string connect = t("boxes.tool.dlna.dms.connect");
  const auto ready = user.waitReport([&](const WidgetReport& r) {
    const auto* button = textIn(r, cast->id, connect);
    return button && button->has('e');
  });
  ASSERT_TRUE(ready) << "no connect button";
  DesktopUser::click(textIn(*ready, cast->id, connect)->rect);
  zqtest::ScriptedRenderer::Call set;
  ASSERT_TRUE(tv.waitForCall("SetAVTransportURI", 60000, &set)) << "nothing was cast";
  ASSERT_TRUE(tv.waitForCall("Play", 60000)) << "the TV was never asked to play";
  const std::string castFile = set.args["CurrentURI"];
  EXPECT_EQ(zqtest::ScriptedController::http(castFile, "GET", {{"Range", "bytes=0-0"}}, "").status, 206);

  // The cast list may cover the window's button: it goes first, as a user would move it away.
  if (const auto report = user.report(); report && report->window(cast->id)) {
    const auto close = user.waitWidget("dmsCloseButton");
    ASSERT_TRUE(close);
    DesktopUser::click(close->rect);
    ASSERT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(cast->id); }));
  }
  const std::string back = t("boxes.tool.dlna.dms.back");
  const auto button = user.waitReport([&](const WidgetReport& r) {
    const auto* shown = textIn(r, player, back);
    return shown && shown->has('e') && !shown->has('h');
  });
  ASSERT_TRUE(button) << "no \"" << back << "\" button in the player window";
  const size_t headersBefore = logCount(box, "[EngineBox]onVideoHeader");
  DesktopUser::click(textIn(*button, player, back)->rect);
  // The TV stops and the cast file is let go; the file goes on here.
  EXPECT_TRUE(tv.waitForCall("Stop", 60000)) << "the TV was not told to stop";
  EXPECT_NE(zqtest::ScriptedController::http(castFile, "GET", {{"Range", "bytes=0-0"}}, "").status, 206);
  EXPECT_TRUE(zqtest::waitFor([&] { return logCount(box, "[EngineBox]onVideoHeader") > headersBefore; }))
      << "the file did not play here again\n" << box.log();
  endPlayer(user);
}

TEST_P(Casting, ATVThatAnswersAfterTheSearchIsListed) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  PlayerSandbox box;
  DesktopUser user(box);
  zqtest::TempDir peerDir;
  zqtest::ScriptedRenderer tv("renderer-late", "Kitchen TV", peerDir.str());
  ASSERT_TRUE(tv.ok());
  // Switched off while the player looks for devices.
  tv.setAvailable(false);
  zqtest::WindowRect picture;
  ASSERT_NE(startPlaying(user, box, "late.mp4", &picture), 0u) << box.log();
  const auto cast = openFromToolPopover(user, "boxes.tool.dlna.dms");
  ASSERT_TRUE(cast) << "no cast window";
  const std::string finding = t("boxes.tool.dlna.dms.finding");
  const std::string empty = t("boxes.tool.dlna.dms.emptyText");
  // It says it is searching, and only then that nothing was found.
  const auto first = user.waitReport([&](const WidgetReport& r) {
    return textIn(r, cast->id, finding) || textIn(r, cast->id, empty);
  });
  ASSERT_TRUE(first);
  EXPECT_TRUE(textIn(*first, cast->id, finding)) << "the list did not say it searches";
  ASSERT_TRUE(user.waitReport([&](const WidgetReport& r) { return textIn(r, cast->id, empty) != nullptr; }));

  // The TV comes on: it replaces the empty page without a refresh.
  tv.setAvailable(true);
  const auto listed = user.waitReport([&](const WidgetReport& r) {
    return textIn(r, cast->id, "Kitchen TV") && !textIn(r, cast->id, empty);
  });
  EXPECT_TRUE(listed) << "the TV that answered late is not listed";
  user.shot(std::string("cast-list-late-") + GetParam().name);
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, Casting, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace

int main(int argc, char** argv) {
  return zqtest::runInPrivateNamespace(argc, argv, &g_inNamespace, "the casting steps");
}
