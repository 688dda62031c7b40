// Daily log files. Lines are appended with O_APPEND writes: a crash can cut a line short but
// never leaves a stretch of NUL bytes, which growing the file first and mapping it could.
#include "Foundation/Util/Log/ZQDailyLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QString>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/BundleInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLogLifetimeSeconds = 604800;

// A piece of the name read the way a scanner reads one integer: optional white space and sign,
// at least one digit, and nothing after it.
std::optional<int> scanWholeInteger(const std::u32string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == U' ' || text[i] == U'\t' || text[i] == U'\n' || text[i] == U'\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) negative = text[i++] == U'-';
  const std::size_t firstDigit = i;
  long value = 0;
  for (; i < text.size() && text[i] >= U'0' && text[i] <= U'9'; ++i) value = value * 10 + (text[i] - U'0');
  if (i == firstDigit || i != text.size()) return std::nullopt;
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

ZQDailyLogFile::ZQDailyLogFile(DirectoryProvider logDirectory, Clock clock, std::shared_ptr<ZQLogQueue> queue)
    : logDirectory_(std::move(logDirectory)), clock_(std::move(clock)), queue_(std::move(queue)) {}

std::string ZQDailyLogFile::fileName(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char date[16] = {};
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  return std::string(zq::platform::kBundleIdentifier) + "_" + date + ".log";
}

void ZQDailyLogFile::write(const std::string& line) {
  const std::string directory = logDirectory_();
  const std::string path = directory + "/" + fileName(clock_());
  std::error_code ec;
  if (!fs::exists(fs::path(path), ec)) {
    // A new day's file: the folder is narrowed first, so the file is never readable by others.
    ::chmod(directory.c_str(), 0700);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // the umask can only narrow it, but an older file may be wider
      ::close(fd);
    }
  }
  queue_->addOperation([path, line] { appendLine(path, line); });
}

bool ZQDailyLogFile::appendLine(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const char* data = line.data();
  std::size_t left = line.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  ::close(fd);
  return ok;
}

void ZQDailyLogFile::makePrivate(const std::string& folder) {
  ::chmod(folder.c_str(), 0700);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(folder), ec)) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && !entry.is_symlink(typeError)) ::chmod(entry.path().c_str(), 0600);
  }
}

void ZQDailyLogFile::removeFilesOlderThanLifetime(const std::string& folder, std::chrono::system_clock::time_point now) {
  std::error_code ec;
  std::vector<fs::path> old;
  for (const auto& entry : fs::directory_iterator(fs::path(folder), ec)) {
    std::error_code fileError;
    if (!entry.is_regular_file(fileError) || entry.is_symlink(fileError)) continue;
    const auto written = entry.last_write_time(fileError);
    if (fileError) continue;
    const auto writtenAt = std::chrono::file_clock::to_sys(written);
    if (std::chrono::duration<double>(now - writtenAt).count() > kLogLifetimeSeconds) old.push_back(entry.path());
  }
  for (const auto& path : old) fs::remove(path, ec);
  makePrivate(folder);
}

void ZQDailyLogFile::removeOldLogs() const {
  const std::string directory = logDirectory_();
  makePrivate(directory);
  const std::size_t identifierLength = QString::fromUtf8(zq::platform::kBundleIdentifier).toUcs4().size();
  const auto now = clock_();

  const std::vector<std::string> files = ZQFileManager::allFiles(std::vector<std::string>{directory}, std::nullopt,
                                                                 false, false, std::nullopt);
  for (const std::string& path : files) {
    const QList<uint> name = QString::fromStdString(fs::path(path).filename().string()).toUcs4();
    if (static_cast<std::size_t>(name.size()) != identifierLength + 13) continue;
    const std::u32string characters(name.begin(), name.end());
    const std::size_t l = identifierLength;
    const auto year = scanWholeInteger(characters.substr(l + 1, 4));
    const auto month = scanWholeInteger(characters.substr(l + 5, 2));
    const auto day = scanWholeInteger(characters.substr(l + 7, 2));
    if (!year || !month || !day) continue;

    std::tm midnight{};
    midnight.tm_year = *year - 1900;
    midnight.tm_mon = *month - 1;
    midnight.tm_mday = *day;
    midnight.tm_isdst = -1;
    const std::time_t date = std::mktime(&midnight);
    if (date == static_cast<std::time_t>(-1)) return;  // no date: the rest waits for the next launch

    const double sinceNow = std::chrono::duration<double>(std::chrono::system_clock::from_time_t(date) - now).count();
    if (sinceNow < -kLogLifetimeSeconds) {
      std::error_code ec;
      if (!fs::remove(fs::path(path), ec)) ZQLog::log(2, "ZQLog", "delelt file failed");
    }
  }
}
