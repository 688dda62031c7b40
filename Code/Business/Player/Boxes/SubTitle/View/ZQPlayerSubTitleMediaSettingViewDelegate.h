#pragma once
// What the subtitle tab asks of its window's subtitle box.
#include <cstdint>
#include <string>

class ZQPlayerSubTitleMediaSettingViewDelegate {
 public:
  virtual ~ZQPlayerSubTitleMediaSettingViewDelegate() = default;
  virtual void searchSubtitles() = 0;
  virtual void openSubtitle(const std::string& path) = 0;
  // The whole running delay in milliseconds.
  virtual void setSubtitleDelay(int32_t ms) = 0;
  // The full text of a track entry; the "no subtitle" entry turns subtitles off.
  virtual void selectSubtitle(const std::string& title) = 0;
};
