#pragma once
// The application's single logging facility: every line goes to stderr, lines above level 0 also
// to the file of the current day in the caches "log" folder.
#include <chrono>
#include <memory>
#include <string>

class ZQLogQueue;

class ZQLog {
 public:
  ZQLog() = delete;

  // Levels 0-3, letters "v", "w", "i", "e"; values outside are clamped into that range.
  static void log(int level, const std::string& tag, const std::string& message);

  // "\n[<letter>][yyyy-MM-dd HH:mm:ss][<tag>]<message>", the time in local time.
  static std::string formatLine(int level, const std::string& tag, const std::string& message,
                                std::chrono::system_clock::time_point time);

  // Makes sure today's file exists and queues the append of the line.
  static void writeToFile(const std::string& line);
  // Deletes daily files of days more than seven days past.
  static void removeOldLogs();
  // Deletes every file below the caches "zip" folder; the folder stays.
  static void removeZips();
  // The shared queue of the file writes, created on first use; the preference module names it.
  static ZQLogQueue& operationQueue();
};
