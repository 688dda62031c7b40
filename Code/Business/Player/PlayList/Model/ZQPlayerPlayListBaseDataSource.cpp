// The derived lists shared by both data sources.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"

void ZQPlayerPlayListBaseDataSource::reloadPlayList(const ZQPlayerPlayListItems& list) {
  itemList_ = list;
  shuffleList_.clear();
  if (!list.empty()) {
    shuffleList_ = list;
    ZQPlayerPlayListShuffleProcessor::shuffle(shuffleList_);
  }
  folderPlayList_ = ZQPlayerPlayListFolderProcessor::group(list);
  folderTiledItemRelativeIndexCache_ = ZQPlayerPlayListFolderProcessor::relativeIndexCache(folderPlayList_);
  folderTiledPlayList_ = ZQPlayerPlayListFolderProcessor::tiledList(folderPlayList_);
  folderTiledPurePlayList_ = ZQPlayerPlayListFolderProcessor::pureList(folderPlayList_);
}

void ZQPlayerPlayListBaseDataSource::reloadFolderTiledList() {
  folderTiledPlayList_ = ZQPlayerPlayListFolderProcessor::tiledList(folderPlayList_);
  folderTiledPurePlayList_ = ZQPlayerPlayListFolderProcessor::pureList(folderPlayList_);
}
