#pragma once
// The play-mode box of one player window, under "ZQPlayerPlayModeBoxInterface/<window id>". Its
// presence makes the window's next and previous entries follow the shared play mode.
class ZQButton;

class ZQPlayerPlayModeBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerPlayModeBoxInterface";
  virtual ~ZQPlayerPlayModeBoxInterface() = default;

  // A new button that shows the selected mode and opens the mode list; the caller gives it a
  // parent. Only the newest button follows later changes.
  virtual ZQButton* modeButton() = 0;
};
