#pragma once
// The list contract shared by the default list and the temporary (search) lists: the stored
// list, the list last given to reloadPlayList and the lists derived from it. Read accessors
// answer copies holding the shared entry objects. Main thread only; hold data sources through
// shared_ptr (the playlist box strongly, the panel and the picker weakly).
#include <functional>
#include <memory>
#include <string>

#include "Business/Player/PlayList/Model/ZQPlayerFolderPlayListItem.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"

class ZQPlayerPlayListDataSourceProtocol {
 public:
  virtual ~ZQPlayerPlayListDataSourceProtocol() = default;

  // "" for the default list, else the temporary list's id.
  virtual std::string playListID() const = 0;
  // What is shown and played: the list last given to reloadPlayList.
  virtual ZQPlayerPlayListItems itemList() const = 0;
  // The stored list, the source of truth.
  virtual ZQPlayerPlayListItems innerList() const = 0;
  // itemList in a random order.
  virtual ZQPlayerPlayListItems shuffleList() const = 0;
  // Folder groups of itemList; the panel sets their isExpanded in place, then calls
  // reloadFolderTiledList().
  virtual ZQPlayerFolderPlayListItems folderPlayList() const = 0;
  virtual ZQPlayerFolderTiledList folderTiledPlayList() const = 0;
  virtual ZQPlayerPlayListItems folderTiledPurePlayList() const = 0;
  virtual const ZQPlayerFolderRelativeIndexCache& folderTiledItemRelativeIndexCache() const = 0;
  // True while the panel shows the folder style; the picker then plays folderTiledPurePlayList.
  virtual bool isPlayingFolerList() const = 0;
  virtual void setIsPlayingFolerList(bool playing) = 0;

  // Fills innerList from storage when it is empty, then calls the completion on the main thread.
  virtual void loadPlayList(std::function<void()> completion) = 0;
  // Sets itemList and derives every other list from it; innerList is not touched.
  virtual void reloadPlayList(const ZQPlayerPlayListItems& list) = 0;
  // Rebuilds the tiled and pure lists from the current groups.
  virtual void reloadFolderTiledList() = 0;
  // Drops every entry whose fileURL equals one of the given entries', stores and re-derives.
  virtual void remove(const ZQPlayerPlayListItems& items) = 0;
  virtual void removeAll() = 0;
};

using ZQPlayerPlayListDataSourceRef = std::shared_ptr<ZQPlayerPlayListDataSourceProtocol>;

// The derived lists and their reload, common to both data sources.
class ZQPlayerPlayListBaseDataSource : public ZQPlayerPlayListDataSourceProtocol {
 public:
  explicit ZQPlayerPlayListBaseDataSource(std::string playListID) : playListID_(std::move(playListID)) {}

  std::string playListID() const override { return playListID_; }
  ZQPlayerPlayListItems itemList() const override { return itemList_; }
  ZQPlayerPlayListItems innerList() const override { return innerList_; }
  ZQPlayerPlayListItems shuffleList() const override { return shuffleList_; }
  ZQPlayerFolderPlayListItems folderPlayList() const override { return folderPlayList_; }
  ZQPlayerFolderTiledList folderTiledPlayList() const override { return folderTiledPlayList_; }
  ZQPlayerPlayListItems folderTiledPurePlayList() const override { return folderTiledPurePlayList_; }
  const ZQPlayerFolderRelativeIndexCache& folderTiledItemRelativeIndexCache() const override {
    return folderTiledItemRelativeIndexCache_;
  }
  bool isPlayingFolerList() const override { return isPlayingFolerList_; }
  void setIsPlayingFolerList(bool playing) override { isPlayingFolerList_ = playing; }

  void reloadPlayList(const ZQPlayerPlayListItems& list) override;
  void reloadFolderTiledList() override;
  void removeAll() override { remove(innerList_); }

  // Number of entries in innerList without copying it.
  std::size_t innerCount() const { return innerList_.size(); }

 protected:
  const std::string playListID_;
  ZQPlayerPlayListItems innerList_;
  ZQPlayerPlayListItems itemList_;
  ZQPlayerPlayListItems shuffleList_;
  ZQPlayerFolderPlayListItems folderPlayList_;
  ZQPlayerFolderTiledList folderTiledPlayList_;
  ZQPlayerPlayListItems folderTiledPurePlayList_;
  ZQPlayerFolderRelativeIndexCache folderTiledItemRelativeIndexCache_;
  bool isPlayingFolerList_ = false;
};
