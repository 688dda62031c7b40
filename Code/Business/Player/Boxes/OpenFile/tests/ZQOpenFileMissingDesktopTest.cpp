// A path that names no file, in the whole program under a window manager: from a fresh start and handed
// to a running player by a later launch, the user gets an alert that names the file, and nothing of the
// missing file's folder (its subtitle files) is opened in its place. In English and in Chinese.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class OpenFileMissingDesktop : public zqtest::DesktopTest {
 protected:
  // A folder with a subtitle file and no medium: the path asked for is not there.
  fs::path missingIn(const PlayerSandbox& box) {
    const fs::path folder = box.root() / "gone";
    fs::create_directories(folder);
    std::ofstream(folder / "film.srt") << "1\n00:00:00,200 --> 00:00:09,000\nWords of a film that is not here\n\n";
    return folder / "film.mp4";
  }
  // The alert that names the path, shown.
  std::optional<WidgetReport> alertNaming(DesktopUser& user, const fs::path& path) {
    return user.waitReport([&](const WidgetReport& r) {
      const auto* text = r.widgetWithText(path.string(), true);
      return text && !text->has('h');
    });
  }
};

TEST_P(OpenFileMissingDesktop, AFreshStartNamesTheMissingFile) {
  PlayerSandbox box;
  const fs::path missing = missingIn(box);
  DesktopUser user(box);
  ASSERT_GT(start(user, {missing.string()}), 0);
  const auto shown = alertNaming(user, missing);
  EXPECT_TRUE(shown) << "no alert names " << missing << "\n" << box.log();
  if (shown) EXPECT_FALSE(shown->widgetWithText(t("boxes.openfile.unsupported"))) << "a vague alert came as well";
  user.shot(std::string("missing-fresh-") + GetParam().name);
  EXPECT_FALSE(box.logHas("film.srt")) << "the missing file's subtitles were taken";
  endPlayer(user);
}

TEST_P(OpenFileMissingDesktop, AMissingFileHandedToARunningPlayerIsNamedAndItsSubtitlesStayOut) {
  PlayerSandbox box;
  const fs::path missing = missingIn(box);
  DesktopUser user(box);
  zqtest::WindowRect picture;
  ASSERT_GT(startPlaying(user, box, "clip.mp4", &picture), 0u);
  const pid_t later = zqtest::startPlayer(box, {missing.string()});
  ASSERT_GT(later, 0);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(later, &status));
  const auto shown = alertNaming(user, missing);
  EXPECT_TRUE(shown) << "no alert names " << missing << "\n" << box.log();
  if (shown) EXPECT_FALSE(shown->widgetWithText(t("boxes.openfile.subtitle"))) << "\"Subtitle loaded\" for a missing file";
  user.shot(std::string("missing-forwarded-") + GetParam().name);
  EXPECT_FALSE(box.logHas("film.srt")) << "the missing file's subtitles were taken";
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenFileMissingDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
