// Log lines: their format, and where each level ends up (stderr, today's file).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Log/ZQLogQueue.h"
#include "zqtest/TempDir.h"

using zqtest::TempDir;

namespace {

std::chrono::system_clock::time_point utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return std::chrono::system_clock::from_time_t(timegm(&t));
}

class LogLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST_F(LogLine, FormatPerLevel) {
  const auto at = utc(2024, 3, 5, 14, 7, 9);
  struct Case {
    int level;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {0, "m", "\n[v][2024-03-05 14:07:09][ZQLog]m"},
      {1, "m", "\n[w][2024-03-05 14:07:09][ZQLog]m"},
      {2, "delelt file failed", "\n[i][2024-03-05 14:07:09][ZQLog]delelt file failed"},
      {3, "m", "\n[e][2024-03-05 14:07:09][ZQLog]m"},
      {2, "100%d %s %n", "\n[i][2024-03-05 14:07:09][ZQLog]100%d %s %n"},
      {2, "删除失败", "\n[i][2024-03-05 14:07:09][ZQLog]删除失败"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZQLog::formatLine(c.level, "ZQLog", c.message, at), c.expected);
}

TEST_F(LogLine, UsesTheLocalTimeZone) {
  ::setenv("TZ", "Asia/Shanghai", 1);
  ::tzset();
  EXPECT_EQ(ZQLog::formatLine(2, "T", "", utc(2024, 3, 5, 23, 0, 0)), "\n[i][2024-03-06 07:00:00][T]");
}

// The production path: stderr for every level, today's file (under XDG_CACHE_HOME) from level 1.
TEST(LogOutput, LevelZeroReachesOnlyStderr) {
  TempDir cache;
  ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);

  testing::internal::CaptureStderr();
  ZQLog::log(0, "ZQRequest", "only-stderr %d");
  ZQLog::log(1, "T", "warn-line");
  ZQLog::log(2, "T", "中文信息");
  ZQLog::log(3, "T", "error-line");
  const std::string err = testing::internal::GetCapturedStderr();
  ZQLog::operationQueue().waitUntilAllOperationsAreFinished();

  EXPECT_NE(err.find("][ZQRequest]only-stderr %d\n"), std::string::npos);
  EXPECT_NE(err.find("[w]["), std::string::npos);
  EXPECT_NE(err.find("][T]中文信息\n"), std::string::npos);

  std::string files;
  for (const std::string& path : ZQFileManager::allFiles(
           std::vector<std::string>{ZQFileManager::cachesSubdirectory("log")}, std::nullopt, true, false, std::nullopt)) {
    files += TempDir::read(path);
  }
  EXPECT_EQ(files.find("only-stderr"), std::string::npos);
  const auto warn = files.find("][T]warn-line");
  const auto chinese = files.find("][T]中文信息");
  const auto error = files.find("][T]error-line");
  ASSERT_NE(warn, std::string::npos);
  ASSERT_NE(chinese, std::string::npos);
  ASSERT_NE(error, std::string::npos);
  EXPECT_LT(warn, chinese);
  EXPECT_LT(chinese, error);
  EXPECT_EQ(files.front(), '\n');
  EXPECT_NE(files.back(), '\n');
  ::unsetenv("XDG_CACHE_HOME");
}

TEST(LogOutput, RemoveZipsEmptiesTheZipFolderButKeepsIt) {
  TempDir cache;
  ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  const std::string zip = ZQFileManager::cachesSubdirectory("zip");
  cache.write("org.quorvel.QuorvelPlayerForMac/zip/log-1.zip");
  cache.write("org.quorvel.QuorvelPlayerForMac/zip/nested/log-2.zip");
  ZQLog::removeZips();
  EXPECT_TRUE(ZQFileManager::allFiles(std::vector<std::string>{zip}, std::nullopt, true, false, std::nullopt).empty());
  EXPECT_TRUE(std::filesystem::is_directory(zip));
  ::unsetenv("XDG_CACHE_HOME");
}

TEST(LogQueue, RunsOperationsInOrderOneAtATime) {
  ZQLogQueue queue("test.log");
  EXPECT_EQ(queue.name(), "test.log");
  queue.setName("org.quorvel.log");
  EXPECT_EQ(queue.name(), "org.quorvel.log");
  std::vector<int> seen;
  int running = 0;
  int maxRunning = 0;
  for (int i = 0; i < 100; ++i) {
    queue.addOperation([&, i] {
      maxRunning = std::max(maxRunning, ++running);
      seen.push_back(i);
      --running;
    });
  }
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(maxRunning, 1);
}

}  // namespace
