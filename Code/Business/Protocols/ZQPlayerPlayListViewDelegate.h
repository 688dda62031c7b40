#pragma once
// The playlist panel's link to the playlist box of its window (held weakly by the panel).
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQPlayerPlayListItem;
class ZQPlayerPlayListDataSourceProtocol;

class ZQPlayerPlayListViewDelegate {
 public:
  virtual ~ZQPlayerPlayListViewDelegate() = default;
  virtual std::shared_ptr<ZQPlayerPlayListItem> currentPlayItem() = 0;
  virtual std::shared_ptr<ZQPlayerPlayListDataSourceProtocol> currentDataSource() = 0;
  // A double-clicked row; playListID is the search bar's keywords.
  virtual void play(const std::shared_ptr<ZQPlayerPlayListItem>& item, const std::optional<std::string>& playListID) = 0;
  // The trash button's entries, deleted after the box's own confirmation.
  virtual void deleteItems(const std::vector<std::shared_ptr<ZQPlayerPlayListItem>>& items) = 0;
  virtual void search(const std::string& keywords, bool save) = 0;
};
