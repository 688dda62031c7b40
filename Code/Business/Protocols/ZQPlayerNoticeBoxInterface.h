#pragma once
// The notice box of one player window, under "ZQPlayerNoticeBoxInterface/<window id>".
#include <QString>

class ZQPlayerNoticeBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerNoticeBoxInterface";
  virtual ~ZQPlayerNoticeBoxInterface() = default;
  // Shows the text at full opacity and hides it again 2.0 s after the last such call.
  virtual void showNotice(const QString& text) = 0;
};
