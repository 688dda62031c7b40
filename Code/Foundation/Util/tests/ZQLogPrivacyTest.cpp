// What log lines say about media: addresses redacted, private mode leaving paths and addresses out,
// and log folders and files that only the user can read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Foundation/Util/Log/ZQDailyLogFile.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Log/ZQLogQueue.h"
#include "Foundation/Util/Log/ZQLogRedaction.h"
#include "zqtest/TempDir.h"

namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

TEST(LogRedaction, AddressesLoseSecretsAndPrivateModeLeavesMediaOut) {
  struct Case {
    std::string message;
    std::string normal;
    std::string inPrivate;
  };
  const Case cases[] = {
      {"play source: https://user:secret@h.example/v/a.m3u8?token=abc#t=3", "play source: https://h.example/v/a.m3u8",
       "play source: https://(private)"},
      {"fetch http://127.0.0.1:8080/seg1.ts?sig=1, then http://u@h/b", "fetch http://127.0.0.1:8080/seg1.ts, then http://h/b",
       "fetch http://(private)"},
      {"onPlayerPrepared file:///tmp/secret dir/Holiday 2026/my_clip.mp4",
       "onPlayerPrepared file:///tmp/secret dir/Holiday 2026/my_clip.mp4", "onPlayerPrepared file://(private)"},
      {"function check: openFile(fileName:) in Box fileName: /home/ana/Films/Holiday 2024.mp4",
       "function check: openFile(fileName:) in Box fileName: /home/ana/Films/Holiday 2024.mp4",
       "function check: openFile(fileName:) in Box fileName: (private)"},
      {"/media/a.mkv", "/media/a.mkv", "(private)"},
      {"opened \"file:///m/x%20y.mp4\"", "opened \"file:///m/x%20y.mp4\"", "opened \"file://(private)"},
      {"duration 1: 25 / 3 ms and 1/2", "duration 1: 25 / 3 ms and 1/2", "duration 1: 25 / 3 ms and 1/2"},
      {"function check: init(_:) in ZQPlayerOpenFileBox", "function check: init(_:) in ZQPlayerOpenFileBox",
       "function check: init(_:) in ZQPlayerOpenFileBox"},
      {"not a url ://x", "not a url ://x", "not a url ://x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZQLogRedaction::redactMessage(c.message, false), c.normal) << c.message;
    EXPECT_EQ(ZQLogRedaction::redactMessage(c.message, true), c.inPrivate) << c.message;
  }
  EXPECT_EQ(ZQLogRedaction::redactUrl("rtsp://a:b@cam/live?x=1"), "rtsp://cam/live");
}

TEST(LogRedaction, ControlCharactersInAValueNeverStartALine) {
  const std::pair<std::string, std::string> cases[] = {
      {"open evil\n[i][OpenFileBox]forged.mp4", "open evil\\n[i][OpenFileBox]forged.mp4"},
      {"a\r\tb\x1b[31m\x7f", "a\\r\\tb\\x1b[31m\\x7f"},
      {"\xe5\x85\xa8 plain", "\xe5\x85\xa8 plain"},
  };
  for (const auto& [message, escaped] : cases) EXPECT_EQ(ZQLogRedaction::escapeControls(message), escaped) << message;
}

TEST(LogFiles, DailyFilesAre0600InA0700FolderEvenWhenFoundWider) {
  zqtest::TempDir base;
  const fs::path folder = base.path() / "log";
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0755);
  // A file an earlier version left readable by everyone.
  const fs::path older = folder / "org.quorvel.QuorvelPlayerForMac_20000101.log.old";
  std::ofstream(older) << "x";
  ::chmod(older.c_str(), 0644);

  auto queue = std::make_shared<ZQLogQueue>("test.log");
  ZQDailyLogFile file([&] { return folder.string(); }, [] { return std::chrono::system_clock::now(); }, queue);
  file.write("\n[i][t]a line");
  queue->waitUntilAllOperationsAreFinished();
  const fs::path today = folder / ZQDailyLogFile::fileName(std::chrono::system_clock::now());
  ASSERT_TRUE(fs::exists(today));
  EXPECT_EQ(modeOf(today), 0600u);
  EXPECT_EQ(modeOf(folder), 0700u);
  file.removeOldLogs();
  EXPECT_EQ(modeOf(older), 0600u) << "the sweep narrows what was left wider";
}

TEST(LogFiles, EngineFilesPastTheLifetimeGoAndTheRestTurnPrivate) {
  zqtest::TempDir folder;
  const auto now = std::chrono::system_clock::now();
  struct Case {
    const char* name;
    std::chrono::hours age;
    bool kept;
  };
  const Case cases[] = {{"test_fresh.log", std::chrono::hours(1), true},
                        {"test_six_days.log", std::chrono::hours(24 * 6), true},
                        {"test_eight_days.log", std::chrono::hours(24 * 8), false}};
  for (const auto& c : cases) {
    const fs::path path = folder.path() / c.name;
    std::ofstream(path) << "x";
    ::chmod(path.c_str(), 0644);
    fs::last_write_time(path, std::chrono::file_clock::from_sys(now - c.age));
  }
  ZQDailyLogFile::removeFilesOlderThanLifetime(folder.str(), now);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(folder.path() / c.name), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(modeOf(folder.path() / c.name), 0600u) << c.name;
    }
  }
  EXPECT_EQ(modeOf(folder.path()), 0700u);
}

TEST(LogFiles, APrivateSessionsFileHoldsNoMediaPath) {
  zqtest::TempDir cache;
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string savedText = saved ? saved : "";
  ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  ZQLog::log(2, "t", "before: https://h/a.mp4?token=abc");
  ZQLog::setPrivateMode(true);
  ZQLog::log(2, "OpenFileBox", "/home/ana/Films/secret one.mp4");
  ZQLog::log(2, "Engine", "play source: https://h/secret.m3u8");
  ZQLog::setPrivateMode(false);
  ZQLog::operationQueue().waitUntilAllOperationsAreFinished();
  if (saved) ::setenv("XDG_CACHE_HOME", savedText.c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");

  std::string all;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(cache.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
    EXPECT_EQ(modeOf(entry.path().parent_path()), 0700u) << entry.path();
    std::ifstream in(entry.path());
    all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(files, 1u);
  EXPECT_NE(all.find("before: https://h/a.mp4"), std::string::npos);
  EXPECT_EQ(all.find("token"), std::string::npos);
  EXPECT_EQ(all.find("secret"), std::string::npos);
  EXPECT_NE(all.find("(private)"), std::string::npos);
}

}  // namespace
