// Subtitles in the whole program under a window manager, as a user meets them: each press of a delay
// key (e later, q earlier, w back to none) shows the delay in force on the picture, in English and in
// Chinese.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class SubTitleDesktop : public zqtest::DesktopTest {
 protected:
  // A dark clip with a same-name subtitle file beside it, playing in an active window.
  unsigned long startWithSubtitles(DesktopUser& user, PlayerSandbox& box) {
    const fs::path clip = box.root() / "Film.mkv";
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=640x360:r=25:d=60 "
        "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + clip.string() + "'";
    EXPECT_EQ(std::system(make.c_str()), 0);
    std::ofstream(box.root() / "Film.srt")
        << "1\n00:00:00,200 --> 00:00:59,000\n<font color=\"#FF0000\">Red words beside the film</font>\n\n";
    if (start(user, {clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}}) <= 0) return 0;
    EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("load samename subtitles success: index(0)"); })) << box.log();
    zqtest::WindowRect picture;
    if (!zqtest::waitFor([&] { return zqtest::fittedWindow(box, user.pid(), &picture); })) return 0;
    const auto first = user.waitReport([](const WidgetReport& r) { return !r.windows.empty(); });
    if (!first || !DesktopUser::activate(first->windows.front().id)) return 0;
    if (!user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); })) return 0;
    return first->windows.front().id;
  }

  // The delay text of the string table with the seconds put in.
  std::string delayText(const char* seconds) const {
    std::string text = t("boxes.subtitle.delay");
    const auto at = text.find("%g");
    return at == std::string::npos ? text : text.replace(at, 2, seconds);
  }
};

TEST_P(SubTitleDesktop, EachDelayKeyShowsTheDelayInForce) {
  PlayerSandbox box;
  DesktopUser user(box);
  ASSERT_GT(startWithSubtitles(user, box), 0u);
  const struct {
    const char* key;
    const char* seconds;
  } steps[] = {{"e", "0.5"}, {"e", "1"}, {"q", "0.5"}, {"q", "0"}, {"q", "-0.5"}, {"w", "0"}};
  for (const auto& step : steps) {
    const std::string expected = delayText(step.seconds);
    ASSERT_TRUE(DesktopUser::key(step.key));
    const auto shown = user.waitReport([&](const WidgetReport& r) {
      const auto* notice = r.widgetWithText(expected);
      return notice && !notice->has('h');
    });
    EXPECT_TRUE(shown) << "after " << step.key << " the picture does not say \"" << expected << "\"";
  }
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, SubTitleDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
