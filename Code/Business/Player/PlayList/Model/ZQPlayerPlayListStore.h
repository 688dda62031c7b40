#pragma once
// The default playlist's own files: the list as one JSON array in a file of its own beside the
// settings, and each cover as a file of the cache folder named by its contents, which the list
// refers to by name. Every file is replaced atomically; the temp files of writes a kill cut off
// go at the next load. A list that does not read is kept aside once and replaced by the next
// write. A list still held by the settings (as earlier versions kept it) is moved over once.
// Used on the write queue only, except parse(), which is pure.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Platform/Defaults/UserDefaults.h"

class ZQPlayerPlayListStore {
 public:
  struct Paths {
    std::filesystem::path listFile;
    std::filesystem::path coverFolder;
  };
  // "<XDG config>/<bundle id>/PlayList.json" and "<XDG cache>/<bundle id>/PlayListCovers".
  static Paths standardPaths();
  // Both beside a settings file of its own (tests, tools).
  static Paths pathsBeside(const std::filesystem::path& settingsFile);

  struct Parsed {
    ZQPlayerPlayListItems items;
    // Not a list, or some entry did not read: worth keeping aside before it is replaced.
    bool unreadable = false;
  };
  // The entries of stored list bytes. Covers named in it are looked for in coverFolder; names that
  // are not plain cover names are ignored. Older stored entries carrying their cover inline read too.
  static Parsed parse(std::string_view bytes, const std::filesystem::path& coverFolder);

  explicit ZQPlayerPlayListStore(Paths paths);

  // Cleans what cut-off writes left, moves a list held in the settings over, reads the list.
  Parsed load(zq::platform::UserDefaults& settings, const std::string& settingsKey,
              const std::string& settingsAsidePrefix);
  // Stores the list (covers not on disk yet first). False when the list file could not be written.
  bool write(const std::vector<ZQPlayerPlayListItem::Snapshot>& snapshots);

  const Paths& paths() const { return paths_; }
  // Lists written so far (tests see that saves are coalesced).
  std::uint64_t writeCount() const { return writes_; }

 private:
  // The cover's file name, writing the file when it is not there yet; empty when there is no cover.
  std::string coverNameFor(const ZQPlayerPlayListItem::Snapshot& snapshot);
  void keepAside(const std::string& contents, const char* what);
  void removeUnreferencedCovers(const ZQPlayerPlayListItems& items);

  Paths paths_;
  std::uint64_t writes_ = 0;
  // Names of covers already hashed, by the shared bytes they were made from.
  struct Named {
    std::weak_ptr<const zq::platform::DefaultsBytes> bytes;
    std::string name;
  };
  std::unordered_map<const zq::platform::DefaultsBytes*, Named> coverNames_;
};
