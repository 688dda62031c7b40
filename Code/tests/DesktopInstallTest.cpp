// `cmake --install` of this build into a private prefix gives a desktop application: the entry
// that desktop-file-validate accepts, naming the player's media and torrent types, the icon as
// a drawing and in PNG sizes, and a program on the PATH with its resources and libraries.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "zqtest/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopInstall, ThePrefixHoldsAValidEntryTheIconAndTheProgram) {
  zqtest::TempDir prefix;
  const std::string install = "cmake --install '" + std::string(ZQ_BUILD_DIR) + "' --prefix '" + prefix.str() +
                              "' > '" + (prefix / "install.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << read(prefix / "install.log");

  const fs::path entry = prefix / "share/applications/org.quorvel.QuorvelPlayerForMac.desktop";
  ASSERT_TRUE(fs::exists(entry));
  const std::string validate = "desktop-file-validate '" + entry.string() + "' > '" +
                               (prefix / "validate.log").string() + "' 2>&1";
  EXPECT_EQ(std::system(validate.c_str()), 0) << read(prefix / "validate.log");

  const std::string text = read(entry);
  EXPECT_NE(text.find("Exec=QuorvelPlayerForMac %F"), std::string::npos) << "several files open as one list";
  EXPECT_NE(text.find("Icon=org.quorvel.QuorvelPlayerForMac"), std::string::npos);
  const auto typesAt = text.find("MimeType=");
  ASSERT_NE(typesAt, std::string::npos);
  const std::string types = ";" + text.substr(typesAt + 9, text.find('\n', typesAt) - typesAt - 9);
  for (const char* type : {"video/mp4", "video/x-matroska", "video/webm", "video/quicktime", "video/x-msvideo",
                           "audio/mpeg", "audio/flac", "audio/ogg", "application/x-bittorrent"}) {
    EXPECT_NE(types.find(std::string(";") + type + ";"), std::string::npos) << type;
  }
  for (const char* foreign : {";image/", ";text/", ";application/octet-stream;"}) {
    EXPECT_EQ(types.find(foreign), std::string::npos) << foreign << " is not the player's to claim";
  }

  EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/scalable/apps/org.quorvel.QuorvelPlayerForMac.svg"));
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const auto png = prefix / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                               "/apps/org.quorvel.QuorvelPlayerForMac.png");
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull()) << png;
    EXPECT_EQ(image.size(), QSize(size, size)) << png;
  }

  // The program on the PATH finds its resources and libraries beside itself.
  const fs::path program = prefix / "bin/QuorvelPlayerForMac";
  ASSERT_TRUE(fs::exists(program));
  const fs::path folder = fs::canonical(program).parent_path();
  EXPECT_TRUE(fs::exists(folder / "Resources/Images/open.svg"));
  EXPECT_TRUE(fs::exists(folder / "Resources/org.quorvel.QuorvelPlayerForMac.desktop"));
  EXPECT_TRUE(fs::exists(folder / "modules/libOrvane.so"));
  EXPECT_TRUE(fs::exists(folder / "modules/libVelkor.so"));
}

}  // namespace
