#pragma once
// The zip of the log folder: which files go in, and writing them into one archive, each under
// its own file name.
#include <string>
#include <vector>

class ZQLogZip {
 public:
  ZQLogZip() = delete;

  // Every regular file below the folder, hidden entries skipped, sorted ascending. Symbolic
  // links are left out, so a link placed in the folder cannot send another file away.
  static std::vector<std::string> logFiles(const std::string& directory);

  // Writes a new archive at zipPath; false (and no archive left) when it cannot be made.
  static bool create(const std::string& zipPath, const std::vector<std::string>& files);
};
