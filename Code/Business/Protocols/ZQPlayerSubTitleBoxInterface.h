#pragma once
// The subtitle box of one player window, under "ZQPlayerSubTitleBoxInterface/<window id>".
#include <string>
#include <vector>

class ZQPlayerSubTitleBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerSubTitleBoxInterface";
  virtual ~ZQPlayerSubTitleBoxInterface() = default;
  // Force-opens each non-empty path in turn as the user's chosen subtitle.
  virtual void forceOpenSubtitle(const std::vector<std::string>& paths) = 0;
};
