#pragma once
// The playlist's search history, newest first, shared by every player window and kept in the
// user defaults as a JSON array of texts.
#include <string>
#include <vector>

class ZQPlayerPlayListHistoryManager {
 public:
  static constexpr const char* kCacheKey = "kHistoryPlayListKey";

  // Made on first use; reads the stored list then.
  static ZQPlayerPlayListHistoryManager& shared();
  // Reads the stored list again (a new process in tests).
  void reload();

  std::vector<std::string> cacheList;

  // Removes every copy of the keyword and saves; an empty keyword does nothing.
  void remove(const std::string& keyword);
  // Stores cacheList; an encoding error stores nothing.
  void save();

 private:
  ZQPlayerPlayListHistoryManager();
};
