#pragma once
// Holds the one default playlist of the process; made on first use, never replaced.
#include <memory>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListDefaultDataSource.h"

class ZQPlayerPlayListManager {
 public:
  static ZQPlayerPlayListManager& shared();

  const std::shared_ptr<ZQPlayerPlayListDefaultDataSource>& defaultDataSource() const { return defaultDataSource_; }

 private:
  ZQPlayerPlayListManager();
  std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultDataSource_;
};
