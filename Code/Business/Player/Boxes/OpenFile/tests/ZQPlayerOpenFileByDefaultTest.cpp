// The silent default-player registration: a fake xdg-mime first on PATH records each run; the
// entry's movie types are claimed, nothing else, at every new open-file box; a missing xdg-mime
// or entry changes nothing and raises nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileByDefaultUtil.h"
#include "Platform/Resources/ResourceLookup.h"
#include "zqtest/TempDir.h"

namespace {

const char* const kEntry =
    "[Desktop Entry]\nType=Application\nName=P\nExec=P %F\n"
    "MimeType=video/mp4;audio/mpeg;video/x-matroska;application/x-bittorrent;\n"
    "[Desktop Action other]\nMimeType=video/webm;\n";

class DefaultPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    controlTestApp();
    record = dir / "runs.txt";
    // One line per run: the arguments joined by spaces.
    const std::string script = dir.write("bin/xdg-mime", "#!/bin/sh\necho \"$*\" >> '" + record.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.str() + "/bin:" + oldPath).c_str(), 1);
    entry = dir.write("Resources/org.quorvel.QuorvelPlayerForMac.desktop", kEntry);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    zq::platform::setResourceDirectory({});
  }
  std::vector<std::string> runs() const {
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  zqtest::TempDir dir;
  std::filesystem::path record;
  std::string entry;
  std::string oldPath;
};

TEST_F(DefaultPlayer, TheEntrysMovieTypesAreClaimedWithoutWaiting) {
  ASSERT_TRUE(ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication(entry));
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs().size() == 1; }, 10000));
  EXPECT_EQ(runs().front(), "default org.quorvel.QuorvelPlayerForMac.desktop video/mp4 video/x-matroska")
      << "sound, torrents and other groups' types are not claimed";
}

TEST_F(DefaultPlayer, EveryNewWindowClaimsThemAgain) {
  zq::platform::setResourceDirectory(dir / "Resources");
  ControlTestWindow first;
  first.make<ZQPlayerOpenFileBox>();
  ControlTestWindow second;
  second.make<ZQPlayerOpenFileBox>();
  EXPECT_TRUE(QTest::qWaitFor([&] { return runs().size() == 2; }, 10000)) << runs().size();
}

TEST_F(DefaultPlayer, NothingHappensWithoutXdgMimeOrAMovieType) {
  ::setenv("PATH", (dir.str() + "/nowhere").c_str(), 1);
  EXPECT_FALSE(ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication(entry));
  ::setenv("PATH", (dir.str() + "/bin:" + oldPath).c_str(), 1);
  EXPECT_FALSE(ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication((dir / "missing.desktop").string()));
  const std::string audioOnly = dir.write("audio.desktop", "[Desktop Entry]\nMimeType=audio/mpeg;\n");
  EXPECT_FALSE(ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication(audioOnly));
  QTest::qWait(200);
  EXPECT_TRUE(runs().empty());
}

}  // namespace
