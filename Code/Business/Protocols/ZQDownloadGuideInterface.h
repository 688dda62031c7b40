#pragma once
// The recommendation box of one player window, under "ZQDownloadGuideInterface/<window id>".
#include <string>

class ZQDownloadGuideInterface {
 public:
  static constexpr const char* key = "ZQDownloadGuideInterface";
  virtual ~ZQDownloadGuideInterface() = default;
  // Shows the recommendation of a configuration text, once per tag.
  virtual void handleAlertConfig(const std::string& text) = 0;
};
