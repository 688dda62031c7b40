#pragma once
// The open-file box of one player window, registered under the window id.
class ZQPlayerOpenFileBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerOpenFileBoxInterface";
  virtual ~ZQPlayerOpenFileBoxInterface() = default;
  // Runs the file panel and opens what the user chose in the box's own window.
  virtual void showOpenPanel() = 0;
};
