#pragma once
// One file of log lines per local day ("<bundle id>_yyyyMMdd.log" in the log folder), appended on
// the log queue, and the sweep that deletes the files of days more than a week past. Files are
// readable by the user alone (0600 in a 0700 folder).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/Util/Log/ZQLogQueue.h"

class ZQDailyLogFile {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  using DirectoryProvider = std::function<std::string()>;

  // The directory is asked for on every write, so a removed folder is made again.
  ZQDailyLogFile(DirectoryProvider logDirectory, Clock clock, std::shared_ptr<ZQLogQueue> queue);

  // Creates the day's file when missing and queues the append of the line.
  void write(const std::string& line);
  // Deletes daily files whose midnight lies more than 604800 seconds before now, and makes the
  // folder 0700 and the files left 0600.
  void removeOldLogs() const;
  // Deletes the files of a folder last written more than 604800 seconds before now (the engine's
  // logs, which follow their own names), and makes the folder and what is left private.
  static void removeFilesOlderThanLifetime(const std::string& folder, std::chrono::system_clock::time_point now);
  // The folder made 0700 and every file in it 0600.
  static void makePrivate(const std::string& folder);

  // "<bundle id>_yyyyMMdd.log" for the local date of the time.
  static std::string fileName(std::chrono::system_clock::time_point time);
  // Appends the bytes to an existing file; false (and nothing written) when it cannot be opened.
  static bool appendLine(const std::string& path, const std::string& line);

  const std::shared_ptr<ZQLogQueue>& queue() const { return queue_; }

 private:
  DirectoryProvider logDirectory_;
  Clock clock_;
  std::shared_ptr<ZQLogQueue> queue_;
};
