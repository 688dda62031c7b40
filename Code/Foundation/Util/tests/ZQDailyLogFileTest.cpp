// Daily log files with a hand-set clock: file per local day, appends, and the week-old sweep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "Foundation/Util/Log/ZQDailyLogFile.h"
#include "Foundation/Util/Log/ZQLogQueue.h"
#include "zqtest/TempDir.h"

using zqtest::TempDir;

namespace fs = std::filesystem;
using std::chrono::seconds;
using TimePoint = std::chrono::system_clock::time_point;

namespace {

const std::string kId = "org.quorvel.QuorvelPlayerForMac";

TimePoint localMidnight(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class DailyLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);  // names follow the local date, not UTC
    ::tzset();
    now = localMidnight(2024, 3, 5) + std::chrono::hours(14);
  }
  ZQDailyLogFile makeFile() {
    return ZQDailyLogFile([this] { return dir.path(); }, [this] { return now; }, queue);
  }
  std::string file(const std::string& date) const { return dir / (kId + "_" + date + ".log"); }
  void drain() { queue->waitUntilAllOperationsAreFinished(); }

  TempDir dir;
  TimePoint now;
  std::shared_ptr<ZQLogQueue> queue = std::make_shared<ZQLogQueue>("test.log");
};

TEST_F(DailyLogFile, LinesAppendInCallOrderAndANewDayStartsANewFile) {
  ZQDailyLogFile log = makeFile();
  log.write("\n[i][a]first");
  log.write("\n[i][a]第二行");
  now = localMidnight(2024, 3, 5) + std::chrono::hours(24) - seconds(1);
  log.write("\n[i][a]last of the day");
  now += seconds(1);
  log.write("\n[i][a]after midnight");
  drain();

  EXPECT_EQ(TempDir::read(file("20240305")), "\n[i][a]first\n[i][a]第二行\n[i][a]last of the day");
  EXPECT_EQ(TempDir::read(file("20240306")), "\n[i][a]after midnight");
  EXPECT_EQ(fs::file_size(file("20240306")), std::string("\n[i][a]after midnight").size());
}

TEST_F(DailyLogFile, TheDaysFileIsCreatedAtOnceAndAMissingFileDropsTheLine) {
  ZQDailyLogFile log = makeFile();
  queue->addOperation([] {});  // the file exists before any queued append runs
  log.write("\nline");
  EXPECT_TRUE(fs::exists(file("20240305")));
  drain();
  EXPECT_FALSE(ZQDailyLogFile::appendLine(dir / "absent.log", "x"));
  EXPECT_FALSE(fs::exists(dir / "absent.log"));
}

TEST_F(DailyLogFile, SweepDeletesOnlyDailyNamesOlderThanAWeek) {
  const TimePoint march1 = localMidnight(2024, 3, 1);
  struct Case {
    std::string name;
    seconds sinceMidnight;  // the clock of the sweep, after the midnight of 1 March
    bool deleted;
  };
  const Case cases[] = {
      {kId + "_20240301.log", seconds(604800), false},
      {kId + "_20240301.log", seconds(604801), true},
      {kId + "_2024031.log", seconds(10'000'000), false},    // L + 12 characters
      {kId + "_202403011.log", seconds(10'000'000), false},  // L + 14 characters
      {kId + "_2024O301.log", seconds(10'000'000), false},   // a letter in the month
      {"sub/" + kId + "_20240301.log", seconds(604801), true},
      {"sub/" + kId + "_20240301.log", seconds(604800), false},
      {".old/" + kId + "_20240301.log", seconds(10'000'000), false},
      {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX-20240301.zip", seconds(604801), true},  // only the digits count
  };
  for (const Case& c : cases) {
    TempDir cleanDir;
    const std::string path = cleanDir.write(c.name);
    now = march1 + c.sinceMidnight;
    ZQDailyLogFile([&] { return cleanDir.path(); }, [this] { return now; }, queue).removeOldLogs();
    EXPECT_EQ(!fs::exists(path), c.deleted) << c.name << " at +" << c.sinceMidnight.count();
  }
}

}  // namespace
