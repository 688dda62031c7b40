#pragma once
// Removal of a task's files from its save folder without ever leaving it: each name must be a
// plain relative path, every folder on the way is opened without following links, only regular
// files are removed, and afterwards the folders on those paths that are left empty are removed
// (never the save folder itself, never anything recursively).
#include <string>
#include <vector>

struct ZQPlayerBTFileRemoval {
  // Returns the number of files removed.
  static int removeFiles(const std::string& saveFolder, const std::vector<std::string>& relativeNames);
};
