// The whole program as a renderer, in a private network namespace under the test's X server: the
// first window announces the renderer, and a clip that a scripted controller casts from a
// loopback server plays in that window.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QColor>
#include <QImage>

#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/PlayerProcess.h"
#include "zqtest/ScriptedController.h"

namespace {

bool g_inNamespace = false;

using zqtest::ScriptedController;

// A green picture, made by the ffmpeg command line.
std::filesystem::path makeClip(const zqtest::PlayerSandbox& box) {
  const auto clip = box.root() / "green.mp4";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=0x00c000:s=320x240:r=25:d=20 "
      "-c:v libx264 -pix_fmt yuv420p '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

}  // namespace

TEST(DMRProgram, AClipCastByAControllerPlaysInTheWindow) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  zqtest::PlayerSandbox box;
  box.writeDefaults(R"({"dmrKey": true})");
  const auto clip = makeClip(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  zqtest::LoopbackHttpServer server;
  server.serveFile("/green.mp4", clip.string(), "video/mp4");
  ScriptedController controller;

  pid_t player = zqtest::startPlayer(box, {}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);
  ScriptedController::Renderer renderer;
  ASSERT_TRUE(controller.waitFor("", &renderer, 60)) << box.log();
  EXPECT_EQ(renderer.udn.rfind("uuid:dmr", 0), 0u) << renderer.udn;

  const auto set = ScriptedController::soap(renderer, ScriptedController::kAVTransport, "SetAVTransportURI",
                                            {{"CurrentURI", server.url("/green.mp4")}, {"CurrentURIMetaData", ""}});
  ASSERT_EQ(set.status, 200) << set.body;
  ASSERT_EQ(ScriptedController::soap(renderer, ScriptedController::kAVTransport, "Play", {{"Speed", "1"}}).status, 200);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  // Played, not only opened: the position the controller reads moves on.
  ASSERT_TRUE(zqtest::waitFor([&] {
    const auto info = ScriptedController::soap(renderer, ScriptedController::kAVTransport, "GetPositionInfo", {});
    const std::string rel = ScriptedController::textOf(info.body, "RelTime");
    return !rel.empty() && rel != "0:00:00";
  }));

  // The window holds still, and its centre shows the cast picture (a busy machine may draw it late).
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::settledWindow(player, &window); })) << box.log();
  const auto shot = box.root() / "screen.png";
  QColor centre;
  const bool green = zqtest::waitFor([&] {
    if (!zqtest::saveScreen(shot.string())) return false;
    QImage screen(QString::fromStdString(shot.string()));
    if (screen.isNull()) return false;
    centre = screen.pixelColor(window.x + window.width / 2, window.y + window.height / 2);
    return centre.green() > 150 && centre.red() < 80 && centre.blue() < 80;
  });
  if (const char* keep = ::getenv("ZQ_DMR_SCREENSHOT"); keep && *keep) {
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_TRUE(green) << "the cast clip's green is on screen; the centre is " << centre.name().toStdString();

  // A refused address opens nothing new.
  const auto refused = ScriptedController::soap(renderer, ScriptedController::kAVTransport, "SetAVTransportURI",
                                                {{"CurrentURI", "file:///etc/passwd"}, {"CurrentURIMetaData", ""}});
  EXPECT_EQ(refused.status, 500);
  EXPECT_FALSE(box.logHas("/etc/passwd"));

  ::kill(player, SIGTERM);
  int status = 0;
  zqtest::waitExit(player, &status);
}

int main(int argc, char** argv) {
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) std::fprintf(stderr, "renderer program test skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
