#pragma once
// The media-information module, under the global key "ZQFileInfoInterface".
#include "Business/Services/FileInfo/ZQFileInfoModel.h"

class ZQFileInfoInterface {
 public:
  static constexpr const char* key = "ZQFileInfoInterface";
  virtual ~ZQFileInfoInterface() = default;
  // Opens one more window that lists the rows (the very list, not a copy).
  virtual void showFileInfo(const ZQFileInfoRowList& rows) = 0;
};
