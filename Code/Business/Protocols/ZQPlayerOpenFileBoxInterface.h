#pragma once
// The open-file box of one player window, registered under the window id.
#include <string>
#include <vector>

class ZQPlayerOpenFileBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerOpenFileBoxInterface";
  virtual ~ZQPlayerOpenFileBoxInterface() = default;
  // Runs the file panel and opens what the user chose in the box's own window.
  virtual void showOpenPanel() = 0;
  // Opens the named paths or URLs in the box's own window.
  virtual void openFiles(const std::vector<std::string>& files) = 0;
};
