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

  // Levels 0-3, letters "v", "w", "i", "e"; values outside are clamped into that range. Addresses
  // in the message are redacted, and in private mode paths and addresses are left out.
  static void log(int level, const std::string& tag, const std::string& message);

  // Private mode: no media path or address reaches a log line.
  static void setPrivateMode(bool on);
  static bool privateMode();

  // "\n[<letter>][yyyy-MM-dd HH:mm:ss][<tag>]<message>", the time in local time.
  static std::string formatLine(int level, const std::string& tag, const std::string& message,
                                std::chrono::system_clock::time_point time);

  // Makes sure today's file exists and queues the append of the line.
  static void writeToFile(const std::string& line);
  // Deletes daily files of days more than seven days past, and the engine's files of that age in
  // the folder given by setEngineLogFolder; keeps both folders private.
  static void removeOldLogs();
  static void setEngineLogFolder(const std::string& folder);
  // Deletes every file below the caches "zip" folder; the folder stays.
  static void removeZips();
  // The shared queue of the file writes, created on first use; the preference module names it.
  static ZQLogQueue& operationQueue();
};
