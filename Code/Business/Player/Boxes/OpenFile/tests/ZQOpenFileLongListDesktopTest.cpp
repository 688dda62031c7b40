// Ten thousand files on the command line of the whole program under a window manager, given out of
// order (links to one small clip): the first by name plays before the rest of the list is resolved,
// Space pauses it while the list goes in, the log holds one line for the list rather than one per file,
// and after a quit the stored playlist holds every file once, in name order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class OpenFileLongListDesktop : public zqtest::DesktopTest {};

constexpr int kFiles = 10000;

std::string nameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "m%05d.mp4", i);
  return name;
}

TEST_P(OpenFileLongListDesktop, TheFirstPlaysAheadOfItsListAndTheWholeListIsStoredInOrder) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  const fs::path clip = box.root() / "clip.mp4";
  const std::string make =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=30 "
      "-f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
      clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
  // Given in a stride order, so that the first by name is neither the first nor the last given.
  std::vector<std::string> paths;
  for (int k = 0; k < kFiles; ++k) {
    const int i = int((std::int64_t(k) * 7919 + 4242) % kFiles);
    const fs::path link = folder / nameOf(i);
    fs::create_symlink(clip, link);
    paths.push_back(link.string());
  }
  // One file twice: it is listed once.
  paths.push_back((folder / nameOf(17)).string());
  const std::string first = (folder / nameOf(0)).string();

  DesktopUser user(box);
  ASSERT_GT(start(user, paths, {{"SDL_AUDIODRIVER", "dummy"}}), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("play source: " + first); }))
      << "the first of the list by name does not play\n" << box.log().substr(0, 20000);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << "the medium did not open";

  // The user pauses while the list goes in: the window takes the key.
  const auto shown = user.waitReport([](const WidgetReport& r) { return !r.windows.empty(); });
  ASSERT_TRUE(shown);
  ASSERT_TRUE(DesktopUser::activate(shown->windows.front().id));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));
  const size_t pauses = zqtest::occurrences(box.log(), "onPlayStatusChange, allowSleep");
  ASSERT_TRUE(DesktopUser::key("space"));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "onPlayStatusChange, allowSleep") > pauses; }))
      << "Space did not pause while the list went in";

  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[OpenFileBox]duration 5: "); })) << "the list never went in";
  const std::string log = box.log();
  // Its medium started before the list was resolved; nothing else was opened for it.
  EXPECT_LT(log.find("play source: " + first), log.find("[OpenFileBox]resolved "));
  EXPECT_EQ(zqtest::occurrences(log, "play source: "), 1u) << log.substr(0, 20000);
  EXPECT_LT(zqtest::occurrences(log, "[OpenFileBox]" + folder.string() + "/"), 10u) << "a log line per file";
  endPlayer(user);

  QFile stored(QString::fromStdString((box.root() / "config" / "org.quorvel.QuorvelPlayerForMac" / "PlayList.json").string()));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << "no stored playlist";
  const QJsonArray entries = QJsonDocument::fromJson(stored.readAll()).array();
  ASSERT_EQ(entries.size(), kFiles);
  for (int i = 0; i < kFiles; ++i) {
    const std::string url = entries.at(i).toObject().value("fileURL").toString().toStdString();
    ASSERT_EQ(url, QUrl::fromLocalFile(QString::fromStdString((folder / nameOf(i)).string())).toString().toStdString())
        << "entry " << i;
  }
  // The medium that played is the entry that kept its length.
  EXPECT_GT(entries.at(0).toObject().value("duration").toInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenFileLongListDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
