// `cmake --install` of this build into a private prefix gives a desktop application: the entry
// that desktop-file-validate accepts, naming the player's media and torrent types, the icon as
// a drawing and in PNG sizes, and a program that, moved with its prefix to another place and
// started from the entry's Exec line, loads only what was installed and plays a clip in a window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "zqtest/PlayerProcess.h"
#include "zqtest/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string entryValue(const std::string& entry, const std::string& key) {
  const auto at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const auto from = at + key.size() + 2;
  return entry.substr(from, entry.find('\n', from) - from);
}

bool isElf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// Installs the build into a prefix, then moves the prefix elsewhere, so that nothing installed can
// lean on the place it was installed to, nor on the build tree.
class DesktopInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path prefix = first_ / "prefix";
    const std::string install = "cmake --install '" + std::string(ZQ_BUILD_DIR) + "' --prefix '" + prefix.string() +
                                "' > '" + (first_ / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << read(first_ / "install.log");
    moved_ = second_ / "moved";
    fs::rename(prefix, moved_);
  }

  zqtest::TempDir first_, second_;
  fs::path moved_;
};

TEST_F(DesktopInstall, ThePrefixHoldsAValidEntryTheIconAndTheProgram) {
  const fs::path entry = moved_ / "share/applications/org.quorvel.QuorvelPlayerForMac.desktop";
  ASSERT_TRUE(fs::exists(entry));
  const std::string validate = "desktop-file-validate '" + entry.string() + "' > '" +
                               (second_ / "validate.log").string() + "' 2>&1";
  EXPECT_EQ(std::system(validate.c_str()), 0) << read(second_ / "validate.log");

  const std::string text = read(entry);
  EXPECT_EQ(entryValue(text, "Exec"), "QuorvelPlayerForMac %F") << "several files open as one list";
  EXPECT_EQ(entryValue(text, "Icon"), "org.quorvel.QuorvelPlayerForMac");
  const std::string types = ";" + entryValue(text, "MimeType");
  for (const char* type : {"video/mp4", "video/x-matroska", "video/webm", "video/quicktime", "video/x-msvideo",
                           "audio/mpeg", "audio/flac", "audio/ogg", "application/x-bittorrent"}) {
    EXPECT_NE(types.find(std::string(";") + type + ";"), std::string::npos) << type;
  }
  for (const char* foreign : {";image/", ";text/", ";application/octet-stream;"}) {
    EXPECT_EQ(types.find(foreign), std::string::npos) << foreign << " is not the player's to claim";
  }

  EXPECT_TRUE(fs::exists(moved_ / "share/icons/hicolor/scalable/apps/org.quorvel.QuorvelPlayerForMac.svg"));
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const auto png = moved_ / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                               "/apps/org.quorvel.QuorvelPlayerForMac.png");
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull()) << png;
    EXPECT_EQ(image.size(), QSize(size, size)) << png;
  }

  const fs::path program = moved_ / "bin/QuorvelPlayerForMac";
  ASSERT_TRUE(fs::exists(program));
  const fs::path folder = fs::canonical(program).parent_path();
  EXPECT_TRUE(fs::exists(folder / "Resources/Images/open.svg"));
  EXPECT_TRUE(fs::exists(folder / "Resources/org.quorvel.QuorvelPlayerForMac.desktop"));
  EXPECT_TRUE(fs::exists(folder / "modules/libOrvane.so"));
  EXPECT_TRUE(fs::exists(folder / "modules/libVelkor.so"));
}

// Every installed program and library resolves each library it needs, with no library path set,
// and none of them from the build tree or through a search path that names it.
TEST_F(DesktopInstall, EveryInstalledObjectFindsItsLibrariesOutsideTheBuildTree) {
  int objects = 0;
  for (const auto& item : fs::recursive_directory_iterator(moved_ / "lib/quorvel")) {
    if (!item.is_regular_file() || !isElf(item.path())) continue;
    ++objects;
    const std::string file = item.path().string();
    const auto dynamic = zqtest::runShell("readelf -d '" + file + "'");
    ASSERT_TRUE(dynamic) << file;
    std::istringstream lines(*dynamic);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("(RUNPATH)") == std::string::npos && line.find("(RPATH)") == std::string::npos) continue;
      const std::string paths = line.substr(line.find('[') + 1, line.rfind(']') - line.find('[') - 1);
      std::istringstream each(paths);
      for (std::string path; std::getline(each, path, ':');) {
        EXPECT_EQ(path.rfind("$ORIGIN", 0), 0u) << file << " searches " << path;
      }
    }
    const auto linked = zqtest::runShell("env -u LD_LIBRARY_PATH ldd '" + file + "' 2>&1");
    ASSERT_TRUE(linked) << file;
    EXPECT_EQ(linked->find("not found"), std::string::npos) << file << "\n" << *linked;
    EXPECT_EQ(linked->find(ZQ_BUILD_DIR), std::string::npos) << file << "\n" << *linked;
  }
  EXPECT_GE(objects, 7) << "the program, its own libraries and the modules";
}

// A user with the prefix's bin folder on the PATH starts the entry's command with a clip: the player
// shows its window and plays the clip with what was installed and nothing of the build tree.
TEST_F(DesktopInstall, TheEntrysCommandPlaysAClipWithTheInstalledFilesOnly) {
  zqtest::PlayerSandbox box;
  const fs::path clip = box.root() / "clip.mp4";
  ASSERT_TRUE(zqtest::runShell("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=4 "
                               "-f lavfi -i sine=frequency=440:duration=4 -c:v libx264 -pix_fmt yuv420p -c:a aac '" +
                               clip.string() + "'"))
      << "ffmpeg could not make the clip";

  const std::string exec = entryValue(read(moved_ / "share/applications/org.quorvel.QuorvelPlayerForMac.desktop"), "Exec");
  std::vector<std::string> argv;
  std::istringstream words(exec);
  for (std::string word; words >> word;) argv.push_back(word == "%F" ? clip.string() : word);
  ASSERT_FALSE(argv.empty()) << exec;

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("PATH", ((moved_ / "bin").string() + ":/usr/local/bin:/usr/bin:/bin").c_str(), 1);
    for (const char* name : {"LD_LIBRARY_PATH", "ZQ_MODULE_DIR", "ZQ_BIN_DIR", "CORVEX_MODULE_DIR", "QT_QPA_PLATFORM"})
      ::unsetenv(name);
    ::setenv("XDG_CACHE_HOME", (box.root() / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (box.root() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (box.root() / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (box.root() / "runtime").c_str(), 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  bool exited = false;
  const auto gone = [&] { return exited || (exited = ::waitpid(pid, &status, WNOHANG) == pid); };
  const bool played = zqtest::waitFor([&] { return gone() || box.logHas("[EngineBox]onVideoHeader"); }) && !exited;
  const bool shown = played && zqtest::waitFor([&] { return gone() || !zqtest::windowsOf(pid).empty(); }) && !exited;

  // What the running program mapped: the installed copies, never the build tree's.
  std::set<std::string> mapped;
  std::istringstream maps(read("/proc/" + std::to_string(pid) + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos) mapped.insert(line.substr(slash));
  }
  ::kill(pid, SIGTERM);
  const bool ended = exited || zqtest::waitExit(pid, &status);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }

  ASSERT_TRUE(played) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n" << box.log();
  EXPECT_TRUE(shown) << "the player's window";
  const std::string installed = fs::canonical(moved_).string();
  for (const char* name : {"/QuorvelPlayerForMac", "/libZQApplication.so", "/libZQPlatform.so", "/libOrvane.so",
                           "/libVelkor.so"}) {
    bool fromPrefix = false;
    for (const auto& path : mapped) {
      if (path.size() >= std::strlen(name) && path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
        fromPrefix = fromPrefix || path.rfind(installed, 0) == 0;
    }
    EXPECT_TRUE(fromPrefix) << name << " comes from the installed copy";
  }
  for (const auto& path : mapped) EXPECT_EQ(path.rfind(ZQ_BUILD_DIR, 0), std::string::npos) << path;
  // The engine's own log sits beside the application's, named as the engine's.
  std::vector<std::string> engineLogs, testNamed;
  for (const auto& item : fs::recursive_directory_iterator(box.root() / "cache")) {
    const std::string name = item.path().filename().string();
    if (name.rfind("engine_", 0) == 0) engineLogs.push_back(name);
    if (name.rfind("test_", 0) == 0) testNamed.push_back(name);
  }
  EXPECT_FALSE(engineLogs.empty()) << "the engine's log";
  EXPECT_TRUE(testNamed.empty()) << testNamed.front();
  EXPECT_TRUE(ended) << "the player ends on SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace {

// The build writes the entry and the icons with a Qt program; a build has no runtime folder, and the
// program must not leave Qt's stand-in for one in the temp folder.
TEST(DesktopFilesStep, LeavesNothingInTheTempFolderWithoutARuntimeFolder) {
  zqtest::TempDir temp, out;
  const std::string command = "env -u XDG_RUNTIME_DIR TMPDIR='" + temp.str() + "' '" + std::string(ZQ_BIN_DIR) +
                              "/desktop-files' '" + std::string(ZQ_SOURCE_DIR) +
                              "/Code/Resources/org.quorvel.QuorvelPlayerForMac.desktop' '" + std::string(ZQ_SOURCE_DIR) +
                              "/Code/Resources/org.quorvel.QuorvelPlayerForMac.svg' '" + out.str() + "' 2>&1";
  const auto said = zqtest::runShell(command);
  ASSERT_TRUE(said) << command;
  EXPECT_TRUE(fs::exists(out / "applications/org.quorvel.QuorvelPlayerForMac.desktop"));
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(temp.path())) left.push_back(item.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
