#pragma once
// The open-file box of one player window, under "ZQPlayerOpenFileBoxInterface/<window id>":
// everything opened in the window (the Open menu, the command line, a drop) passes through it.
#include <string>
#include <vector>

class ZQPlayerOpenFileBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerOpenFileBoxInterface";
  virtual ~ZQPlayerOpenFileBoxInterface() = default;
  // Runs the file panel and opens what the user chose in the box's own window.
  virtual void showOpenPanel() = 0;
  // Opens the named absolute paths or URL texts in the box's own window; the listing runs off
  // the main thread, and what it found is played, listed, loaded or reported afterwards.
  virtual void openFiles(const std::vector<std::string>& files) = 0;
  // Plays one path or URL text through the window's facade, with a playlist entry.
  virtual void openFile(const std::string& fileName) {}
  virtual bool isDirectory(const std::string& path) { return false; }
};
