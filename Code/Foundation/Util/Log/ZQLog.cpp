// Log lines: formatting, stderr output and the hand-over to the daily file.
#include "Foundation/Util/Log/ZQLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQDailyLogFile.h"
#include "Foundation/Util/Log/ZQLogQueue.h"
#include "Foundation/Util/Log/ZQLogRedaction.h"
#include "Platform/BundleInfo.h"

namespace {

// Kept for the whole process and never destroyed, so lines logged during exit still have a
// writer; what is still queued when the process ends is lost.
const std::shared_ptr<ZQLogQueue>& sharedQueue() {
  static const auto* queue =
      new std::shared_ptr<ZQLogQueue>(std::make_shared<ZQLogQueue>(std::string(zq::platform::kBundleIdentifier) + ".log"));
  return *queue;
}

ZQDailyLogFile& dailyFile() {
  static auto* file = new ZQDailyLogFile([] { return ZQFileManager::cachesSubdirectory("log"); },
                                         [] { return std::chrono::system_clock::now(); }, sharedQueue());
  return *file;
}

std::atomic<bool> gPrivateMode{false};
std::mutex gEngineFolderMutex;
std::string& engineFolder() {
  static auto* folder = new std::string;
  return *folder;
}

void writeToStderr(const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

std::string ZQLog::formatLine(int level, const std::string& tag, const std::string& message,
                              std::chrono::system_clock::time_point time) {
  static constexpr char kLetters[] = {'v', 'w', 'i', 'e'};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

  std::string line;
  line.reserve(32 + tag.size() + message.size());
  line += "\n[";
  line += kLetters[std::clamp(level, 0, 3)];
  line += "][";
  line += stamp;
  line += "][";
  line += tag;
  line += "]";
  line += message;
  return line;
}

void ZQLog::log(int level, const std::string& tag, const std::string& message) {
  const std::string line =
      formatLine(level, tag, ZQLogRedaction::escapeControls(ZQLogRedaction::redactMessage(message, privateMode())),
                 std::chrono::system_clock::now());
  // One write per line keeps lines of different threads apart; the text is data, never a format.
  writeToStderr(line.substr(1) + "\n");
  if (std::clamp(level, 0, 3) == 0) return;
  writeToFile(line);
}

void ZQLog::writeToFile(const std::string& line) { dailyFile().write(line); }

void ZQLog::setPrivateMode(bool on) { gPrivateMode.store(on); }

bool ZQLog::privateMode() { return gPrivateMode.load(); }

void ZQLog::setEngineLogFolder(const std::string& folder) {
  std::lock_guard lock(gEngineFolderMutex);
  engineFolder() = folder;
}

void ZQLog::removeOldLogs() {
  dailyFile().removeOldLogs();
  std::string folder;
  {
    std::lock_guard lock(gEngineFolderMutex);
    folder = engineFolder();
  }
  if (!folder.empty()) ZQDailyLogFile::removeFilesOlderThanLifetime(folder, std::chrono::system_clock::now());
}

void ZQLog::removeZips() {
  const std::string directory = ZQFileManager::cachesSubdirectory("zip");
  // The zips hold copies of the logs: as private as they are.
  ::chmod(directory.c_str(), 0700);
  const std::vector<std::string> files =
      ZQFileManager::allFiles(std::vector<std::string>{directory}, std::nullopt, false, false, std::nullopt);
  for (const std::string& path : files) {
    std::error_code ec;
    if (!std::filesystem::remove(std::filesystem::path(path), ec)) ZQLog::log(2, "ZQLog", "delelt zip file failed");
  }
}

ZQLogQueue& ZQLog::operationQueue() { return *sharedQueue(); }
