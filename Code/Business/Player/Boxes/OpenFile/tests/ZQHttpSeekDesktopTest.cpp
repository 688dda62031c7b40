// A network clip served over HTTP on 127.0.0.1, sought back by a click on the progress bar, in the whole
// program under a window manager. A server that honours Range requests: the seek lands where the user
// clicked. A server that answers every request with the whole body and no Accept-Ranges: the user is told
// the source cannot seek, and the time on the bar stays with the picture that goes on playing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "zqtest/DesktopTest.h"
#include "zqtest/LoopbackHttpServer.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

constexpr int kLength = 60;

bool makeClip(const fs::path& out) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=" + std::to_string(kLength) +
      " -f lavfi -i sine=frequency=440:duration=" + std::to_string(kLength) +
      " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -movflags +faststart '" + out.string() + "'";
  return std::system(command.c_str()) == 0;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Source {
  const char* name;
  bool ranges;  // the server answers Range requests
};

class HttpSeekDesktop : public zqtest::DesktopTest {
 protected:
  // The named control of the bar, shown while the pointer moves over the picture.
  std::optional<WidgetReport> barShown(DesktopUser& user, const zqtest::WindowRect& window,
                                       const std::function<bool(const WidgetReport&)>& check) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      DesktopUser::moveTo(window.x + window.width / 2 + attempt * 7, window.y + window.height / 3);
      DesktopUser::moveTo(window.x + window.width / 2 + attempt * 7 + 3, window.y + window.height / 3 + 3);
      const auto shown = user.waitReport([&](const WidgetReport& r) {
        const ShownWidget* time = r.widget("playbackTimeText");
        return time && !time->has('h') && r.widget("progressBar") && check(r);
      });
      if (shown) return shown;
    }
    return std::nullopt;
  }
};

TEST_P(HttpSeekDesktop, ABackwardClickOnTheBarLandsOrTellsTheSourceCannotSeek) {
  PlayerSandbox box;
  const fs::path clip = box.root() / "served.mp4";
  ASSERT_TRUE(makeClip(clip)) << "ffmpeg could not make the clip";
  const std::string body = readAll(clip);
  ASSERT_FALSE(body.empty());
  zqtest::LoopbackHttpServer server;
  server.serveFile("/ranged.mp4", clip.string(), "video/mp4");
  // A plain server: every request, with or without a Range header, gets the whole body.
  server.route("/plain.mp4", [&body](const zqtest::HttpRequest&) {
    zqtest::HttpResponse response;
    response.contentType = "video/mp4";
    response.body = body;
    return response;
  });
  const std::string notice = t("boxes.engine.seek.unsupported");

  for (const Source source : {Source{"ranged", true}, Source{"plain", false}}) {
    SCOPED_TRACE(source.name);
    DesktopUser user(box);
    zqtest::WindowRect window;
    ASSERT_GT(start(user, {server.url(std::string("/") + source.name + ".mp4")}, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
    const auto shown = user.waitReport([](const WidgetReport& r) { return r.widget("progressBar") != nullptr; });
    ASSERT_TRUE(shown) << "no player window with a bar";
    const zqtest::ShownWindow* player = shown->window(shown->widget("progressBar")->window);
    ASSERT_TRUE(player);
    window = {player->rect.x, player->rect.y, player->rect.width, player->rect.height};

    // Played well into the clip, then a click near the bar's start: a seek back to about 3 s.
    const auto played = barShown(user, window, [](const WidgetReport& r) {
      return zqtest::clockSeconds(r.widget("playbackTimeText")->text) >= 12;
    });
    ASSERT_TRUE(played) << "the clip did not play to 12 s\n" << box.log();
    const ShownWidget bar = *played->widget("progressBar");
    const int before = zqtest::clockSeconds(played->widget("playbackTimeText")->text);
    const int target = 3;
    const int x = bar.rect.x + 2 + 6 + (bar.rect.width - 17) * target / kLength;
    ASSERT_TRUE(DesktopUser::click(x, bar.rect.centerY()));
    user.shot(std::string("http-seek-") + source.name + "-" + GetParam().name);

    if (source.ranges) {
      // The seek lands: the time shows the clicked place and goes on from there.
      const auto landed = barShown(user, window, [&](const WidgetReport& r) {
        const int now = zqtest::clockSeconds(r.widget("playbackTimeText")->text);
        return now >= target - 1 && now < before - 4;
      });
      EXPECT_TRUE(landed) << "the seek over a server with Range requests did not land\n" << box.log();
      EXPECT_FALSE(box.logHas("[EngineBox]onSeekRefused")) << box.log();
    } else {
      const auto told = barShown(user, window, [&](const WidgetReport& r) {
        const ShownWidget* shown = r.widgetWithText(notice);
        return shown && !shown->has('h');
      });
      EXPECT_TRUE(told) << "no notice that the source cannot seek\n" << box.log();
      user.shot(std::string("http-seek-refused-") + GetParam().name);
      // The picture plays on from where it was, and so does the time: never at the clicked place.
      int lowest = before;
      const auto onwards = barShown(user, window, [&](const WidgetReport& r) {
        const int now = zqtest::clockSeconds(r.widget("playbackTimeText")->text);
        lowest = std::min(lowest, now);
        return now >= before + 4;
      });
      EXPECT_TRUE(onwards) << "the time did not go on from " << before << " s\n" << box.log();
      EXPECT_GE(lowest, before - 1) << "the bar showed " << lowest << " s, a place the stream is not at";
    }
    endPlayer(user);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HttpSeekDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
