// The playlist box's answers to the engine, the keys and the context menu.
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListSortManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlaySortBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList() {
  return ZQPlayerPlayListManager::shared().defaultDataSource();
}

std::string lastItemPath(const QUrl& url) {
  return url.isLocalFile() ? url.toLocalFile().toStdString() : url.path().toStdString();
}

constexpr const char* kMenuPre = "boxes.playlist.pre";
constexpr const char* kMenuNext = "boxes.playlist.next";
constexpr const char* kMenuFirst = "boxes.playlist.first";
constexpr const char* kMenuLast = "boxes.playlist.last";

std::string localizedText(const char* key) { return ZQUIKitStyle::localized(key, key).toStdString(); }

}  // namespace

bool ZQPlayerPlayListBox::recordsPlaybackTime() const {
  return ZQPreference::defaults().boolForKey(kPrefKeyRecordPlaybackTime);
}

void ZQPlayerPlayListBox::onPlayerPrepared() {
  failedInChain_.clear();
  // The alert of a medium the box moved to by itself gives way to the medium that now plays.
  if (failureAlert_ && failureAlertClosesOnNextStart_) failureAlert_->close();
  auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(id());
  if (!facade) return;
  const QUrl url = facade->currentURL();
  if (url.isEmpty() || ZQPlayerPlayListItem::isPlaceholderURL(url)) return;
  ZQLog::log(2, TAG(), "function check: onPlayerPrepared " + url.toString().toStdString());
  const int64_t duration = facade->videoTimeLength();
  auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(id());
  const std::optional<ZQMediaType> mediaType = engine ? engine->mediaType() : std::nullopt;
  const bool shouldAdd = engine && engine->shouldAddMediaToPlayList();

  currentPlayItem_ = ZQPlayerPlayListItemList::find(makePicker()->currentPlayList(), url);
  // An entry of the default list that the shown search list leaves out is still the medium's
  // entry: a second object for it would keep positions that are never stored.
  const bool outsideShownList = !currentPlayItem_;
  if (outsideShownList) currentPlayItem_ = ZQPlayerPlayListItemList::find(defaultList()->itemList(), url);

  if (currentPlayItem_) {
    currentPlayItem_->setDuration(duration);
    const int64_t resumeAt = currentPlayItem_->playbackTime();
    if (resumeAt > 0 && recordsPlaybackTime()) {
      ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
          // Accurate, whatever the preference for clicks: a keyframe seek could land seconds early.
          id(), [&](ZQPlayerControlBoxInterface& f) { f.seek(resumeAt, true); });
    }
  } else if (shouldAdd && mediaType != ZQMediaType::DLNA && !ZQPreference::defaults().boolForKey(kEnableInPrivateKey)) {
    currentPlayItem_ = std::make_shared<ZQPlayerPlayListItem>(url, std::string(), 0, duration);
    defaultList()->insert(currentPlayItem_);
  }
  if (outsideShownList && temporaryList()) {
    setCurrentPlayListID(std::string(), true);
    updateCurrentDataSource();
  }

  lastPlayItem_ = currentPlayItem_;
  reloadPanel();
  ZQUserDefaults::setObject<std::string>(
      lastPlayItem_ ? std::optional<std::string>(lastItemPath(lastPlayItem_->fileURL())) : std::nullopt, kLastPlayItemURL);
  auto manager = boxManager();
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(
      id(), [&](ZQPlayerEngineBoxInterface& e) { e.updateFloatingPlaylistMenu(manager); });
}

void ZQPlayerPlayListBox::onPlayerProgressChangedWithTime(int64_t ms) {
  if (!currentPlayItem_) return;
  bool saveNow = false;
  if (recordsPlaybackTime()) {
    const int64_t seconds = ms / 1000;
    saveNow = seconds % 5 == 0 && seconds > currentPlayItem_->playbackTime() / 1000;
  }
  // The live time goes into the entry first, so that the save stores the mark just reached.
  currentPlayItem_->setPlaybackTime(ms);
  if (saveNow) defaultList()->save(false);
}

void ZQPlayerPlayListBox::onPlayerWillSeek(int64_t ms) {
  if (currentPlayItem_ && ms >= 0) currentPlayItem_->setPlaybackTime(ms);
}

void ZQPlayerPlayListBox::onPlayerWillEnd() {
  if (!currentPlayItem_) return;
  currentPlayItem_->setPlaybackTime(0);
  defaultList()->save(false);
}

void ZQPlayerPlayListBox::onPlayerWillStopWithFail(bool fail) {
  if (currentPlayItem_ && currentPlayItem_->duration() - currentPlayItem_->playbackTime() <= 1) {
    currentPlayItem_->setPlaybackTime(0);
  }
  defaultList()->save(false);
  if (fail) {
    // The engine still names the failed source until its stop has run.
    auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(id());
    mediumDidFail(engine ? engine->mediaURL() : QUrl());
  }
  currentPlayItem_ = nullptr;
  makeMenu();
}

void ZQPlayerPlayListBox::onPlayerDidEnd() {
  if (auto next = makePicker()->nextItem(true)) {
    pendingAdvance_ = true;
    playEntry(next);
  }
}

void ZQPlayerPlayListBox::onPlayerSourceDidChanged() {
  currentStartedByAdvance_ = pendingAdvance_;
  pendingAdvance_ = false;
}

bool ZQPlayerPlayListBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  if (keyCodes == KeyCodes{55, 124}) {
    if (auto next = makePicker()->nextItem(false)) playEntry(next);
    return true;
  }
  if (keyCodes == KeyCodes{55, 123}) {
    if (auto previous = makePicker()->previousItem()) playEntry(previous);
    return true;
  }
  if (keyCodes == KeyCodes{2}) {
    if (!playListView_) return true;
    ZQDelegateManager::notify<ZQPlayerRightSideContainerBoxInterface>(
        id(), [&](ZQPlayerRightSideContainerBoxInterface& container) {
          if (!playListView_) return;
          if (playListView_->isShowing()) container.hideContentView(playListView_);
          else container.showContentView(playListView_);
        });
    return true;
  }
  return false;
}

ZQMenuItemInfo ZQPlayerPlayListBox::menuItem() {
  ZQMenuItemInfo top;
  top.ID = kMenuID;
  top.title = localizedText("boxes.playlist.play");
  top.priorityValue = kMenuPriority;
  // The entries hold the box: the menu lives no longer than the window's boxes.
  auto self = std::dynamic_pointer_cast<ZQPlayerPlayListBox>(shared_from_this());
  for (const char* key : {kMenuPre, kMenuNext, kMenuFirst, kMenuLast}) {
    ZQMenuItemInfo child;
    child.title = localizedText(key);
    child.bizObject = child.title;
    const std::string title = child.title;
    child.tapEvent = [self, title](QAction*) { self->onMenuItemTapped(title); };
    top.children.push_back(std::move(child));
  }
  return top;
}

void ZQPlayerPlayListBox::makeMenu() {
  const ZQMenuItemInfo item = menuItem();
  ZQDelegateManager::notify<ZQPlayerFloatingMenuBoxInterface>(
      id(), [&](ZQPlayerFloatingMenuBoxInterface& menu) { menu.updateMenuItem(item); });
}

void ZQPlayerPlayListBox::onMenuItemTapped(const std::string& title) {
  if (title == localizedText(kMenuPre)) {
    if (auto previous = makePicker()->previousItem()) playEntry(previous);
  } else if (title == localizedText(kMenuNext)) {
    if (auto next = makePicker()->nextItem(false)) playEntry(next);
  } else if (title == localizedText(kMenuFirst)) {
    playFirst();
  } else if (title == localizedText(kMenuLast)) {
    playLast();
  }
}

void ZQPlayerPlayListBox::playListSortDidChange() {
  auto sorters = ZQDelegateManager::delegates<ZQPlayerPlaySortBoxInterface>(id());
  if (!sorters) return;
  for (const auto& sorter : *sorters) {
    if (!currentDataSource_) return;
    const auto type = sorter->sortType().value_or(ZQPlayListSortType::normal);
    const auto direction = sorter->sortIncreaseDecreaseType().value_or(ZQPlayListSortIncreaseDecreaseType::increase);
    currentDataSource_->reloadPlayList(
        ZQPlayerPlayListSortManager::sortedItems(currentDataSource_->innerList(), type, direction));
    reloadPanel();
  }
}
