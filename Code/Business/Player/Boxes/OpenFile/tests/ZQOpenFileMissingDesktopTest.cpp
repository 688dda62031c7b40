// A path that names no file, in the whole program under a window manager: from a fresh start and handed
// to a running player by a later launch, the user gets an alert that names the file, and nothing of the
// missing file's folder (its subtitle files) is opened in its place; among hundreds of files, it is named
// and the rest is listed. In English and in Chinese.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// A list long enough to be looked for on disk away from the window.
TEST_P(OpenFileMissingDesktop, AMissingFileAmongHundredsIsNamedAndTheRestIsListed) {
  PlayerSandbox box;
  const fs::path missing = missingIn(box);
  const fs::path clip = box.root() / "clip.mp4";
  const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=5 "
                           "-c:v libx264 -pix_fmt yuv420p '" + clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  constexpr int kFiles = 300;
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m%03d.mp4", i);
    fs::create_symlink(clip, folder / name);
    paths.push_back((folder / name).string());
    if (i == kFiles / 2) paths.push_back(missing.string());
  }
  DesktopUser user(box);
  ASSERT_GT(start(user, paths, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
  const auto shown = alertNaming(user, missing);
  EXPECT_TRUE(shown) << "no alert names " << missing << "\n" << box.log();
  if (shown) EXPECT_FALSE(shown->widgetWithText(t("boxes.openfile.unsupported"))) << "a vague alert came as well";
  user.shot(std::string("missing-in-long-list-") + GetParam().name);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("play source: " + paths.front()); }))
      << "the first of the list does not play\n" << box.log();
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[OpenFileBox]duration 5: "); })) << "the list never went in";
  EXPECT_FALSE(box.logHas("film.srt")) << "the missing file's subtitles were taken";
  endPlayer(user);

  QFile stored(QString::fromStdString((box.root() / "config" / "org.quorvel.QuorvelPlayerForMac" / "PlayList.json").string()));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << "no stored playlist";
  const QJsonArray entries = QJsonDocument::fromJson(stored.readAll()).array();
  EXPECT_EQ(entries.size(), kFiles);
  for (const auto& entry : entries)
    EXPECT_EQ(entry.toObject().value("fileURL").toString().indexOf("film.mp4"), -1) << "the missing file was listed";
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenFileMissingDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
