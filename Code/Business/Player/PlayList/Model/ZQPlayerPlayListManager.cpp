// The process's default playlist holder.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"

#include <cstdlib>

ZQPlayerPlayListManager& ZQPlayerPlayListManager::shared() {
  // Never destroyed: the write queue may still be storing while the process exits.
  static ZQPlayerPlayListManager* manager = [] {
    auto* made = new ZQPlayerPlayListManager();
    // A save still queued when the process ends is stored before it goes.
    std::atexit([] { ZQPlayerPlayListManager::shared().defaultDataSource()->waitForPendingWrites(); });
    return made;
  }();
  return *manager;
}

ZQPlayerPlayListManager::ZQPlayerPlayListManager()
    : defaultDataSource_(std::make_shared<ZQPlayerPlayListDefaultDataSource>()) {}
