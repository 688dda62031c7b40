#pragma once
// A list named by an id (the search keywords) holding a selection of the default list's own
// entries. It can store its URLs under "playlist_<id>" and rebuild itself from the default list
// with them; removing from it removes from the default list too. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDefaultDataSource.h"
#include "Platform/Defaults/UserDefaults.h"

class ZQPlayerPlayListTemporaryDataSource : public ZQPlayerPlayListBaseDataSource {
 public:
  static constexpr const char* kCacheKeyPrefix = "playlist_";

  // Over the shared default list and the standard defaults unless others are given.
  explicit ZQPlayerPlayListTemporaryDataSource(std::string playListID,
                                               std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList = nullptr,
                                               zq::platform::UserDefaults* store = nullptr);

  // "playlist_" + playListID.
  std::string cacheKey() const { return kCacheKeyPrefix + playListID_; }

  // Makes the list the stored list, derives, and with save stores the URLs at once.
  void setItems(const ZQPlayerPlayListItems& items, bool save);

  // ZQPlayerPlayListDataSourceProtocol; loadPlayList finishes before it returns.
  void loadPlayList(std::function<void()> completion) override;
  void remove(const ZQPlayerPlayListItems& items) override;

 private:
  std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList() const;
  zq::platform::UserDefaults& store() const;

  std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList_;
  zq::platform::UserDefaults* store_;
};
