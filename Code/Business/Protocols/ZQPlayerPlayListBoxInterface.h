#pragma once
// The playlist box of one player window, under "ZQPlayerPlayListBoxInterface/<window id>".
#include <string>
#include <vector>

#include <QUrl>

class ZQPlayerPlayListBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerPlayListBoxInterface";
  virtual ~ZQPlayerPlayListBoxInterface() = default;
  // Adds the media to the default list and reloads the panel; answers the file URLs of the
  // entries added, first entry first.
  virtual std::vector<QUrl> addMedia(const std::vector<std::string>& paths) = 0;
};
