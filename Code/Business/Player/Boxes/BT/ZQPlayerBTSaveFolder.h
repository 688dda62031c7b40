#pragma once
// Where torrent downloads go until the user chooses a folder: the desktop's download folder
// (`xdg-user-dir DOWNLOAD`), else "Downloads" in the home folder. It is the registered value of
// the save-folder key, so the download dialog and the Network page show it and a chosen folder
// stored under the key wins; the folder itself is made only when a download first needs it.
#include <string>

class ZQPlayerBTSaveFolder {
 public:
  ZQPlayerBTSaveFolder() = delete;

  // The desktop's download folder for that home; `xdgAnswer` is what xdg-user-dir printed.
  static std::string defaultFolder(const std::string& home, const std::string& xdgAnswer);
  // The same for the user's home, from the desktop's user-dirs.dirs as Qt reads it.
  static std::string defaultFolder();
  // Registers the default under the save-folder key once per process.
  static void registerDefault();
  // Makes the folder (and its parents) when it does not exist; false when it cannot be made.
  static bool ensureExists(const std::string& folder);
};
