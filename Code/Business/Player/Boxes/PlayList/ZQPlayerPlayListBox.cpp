// The playlist box's lists: loading, the shown list and its id, adding, searching, playing,
// deleting, and the panel.
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"

#include <QRegularExpression>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList() {
  return ZQPlayerPlayListManager::shared().defaultDataSource();
}

// Text compared without case and without accents, as a "contains[cd]" match does.
QString foldedForSearch(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing) continue;
    folded.append(c);
  }
  return folded.toCaseFolded();
}

std::string itemPathText(const QUrl& url) {
  return url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

void ZQPlayerPlayListBoxInterface::playItem(const std::optional<std::string>& windowId,
                                            const std::shared_ptr<ZQPlayerPlayListItem>& item) {
  if (!item) return;
  const std::string path = itemPathText(item->fileURL());
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(windowId,
                                                         [&](ZQPlayerControlBoxInterface& facade) { facade.play(path, true); });
}

ZQPlayerPlayListBox::ConfirmPresenter& ZQPlayerPlayListBox::confirmPresenter() {
  static ConfirmPresenter presenter = [](const QString& title, const std::function<void(bool)>& completion) {
    ZQAlert::confirm(title, QString(), completion);
  };
  return presenter;
}

ZQPlayerPlayListBox::AlertPresenter& ZQPlayerPlayListBox::alertPresenter() {
  // None: the alert belongs to the player window (see mediumDidFail).
  static AlertPresenter presenter;
  return presenter;
}

ZQPlayerPlayListBox::~ZQPlayerPlayListBox() {
  // A panel that never joined a window is still the box's.
  if (playListView_ && !playListView_->parentWidget()) delete playListView_.data();
}

void ZQPlayerPlayListBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  ZQLog::log(2, TAG(), "function check: init");
  if (boxManager()) {
    registerRole<ZQPlayerPlayListBoxInterface>();
    registerRole<ZQPlayerEngineBoxEvent>();
    registerRole<ZQPlayerPlaySortBoxEvent>();
    registerRole<ZQPlayerHardwareEvent>();
    registerRole<ZQPlayerProgressBoxEvent>();
  }
  currentPlayListID_ = ZQUserDefaults::decodable<std::string>(kCurrentPlayListKey).value_or(std::string());
  ZQPlayerPlayListHistoryManager::shared();
  // The default list is the same object before and after its stored entries arrive: a medium
  // opened while they are still being read must already advance through it.
  if (currentPlayListID_->empty()) currentDataSource_ = defaultList();
  std::weak_ptr<ZQPlayerPlayListBox> weak = std::dynamic_pointer_cast<ZQPlayerPlayListBox>(shared_from_this());
  defaultList()->loadPlayList([weak] {
    if (auto self = weak.lock()) self->didLoadDefaultList();
  });
}

void ZQPlayerPlayListBox::didLoadDefaultList() {
  updateCurrentDataSource();
  reloadPanel();
}

void ZQPlayerPlayListBox::updateCurrentDataSource() {
  if (!currentPlayListID_) return;
  if (currentPlayListID_->empty()) {
    currentDataSource_ = defaultList();
    return;
  }
  // A new list each time: a search always starts from the default list as it is now.
  currentDataSource_ = std::make_shared<ZQPlayerPlayListTemporaryDataSource>(*currentPlayListID_);
}

std::shared_ptr<ZQPlayerPlayListTemporaryDataSource> ZQPlayerPlayListBox::temporaryList() const {
  return std::dynamic_pointer_cast<ZQPlayerPlayListTemporaryDataSource>(currentDataSource_);
}

void ZQPlayerPlayListBox::reloadPanel(bool animated) {
  if (playListView_ && currentDataSource_) playListView_->reload(currentDataSource_, animated);
}

void ZQPlayerPlayListBox::boxLoadView() { setupPlayListView(); }

void ZQPlayerPlayListBox::setupPlayListView() {
  makeMenu();
  auto manager = boxManager();
  if (!playListView_) {
    playListView_ = new ZQPlayerPlayListView(manager);
    playListView_->delegate = std::dynamic_pointer_cast<ZQPlayerPlayListViewDelegate>(shared_from_this());
  }
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerRightSideContainerBoxInterface>(
      manager->id(), [&](ZQPlayerRightSideContainerBoxInterface& container) { container.registerContentView(playListView_); });
  reloadPanel();
}

ZQPlayerPlayListItems ZQPlayerPlayListBox::addMediaItems(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  ZQPlayerPlayListItems items;
  for (const std::string& text : paths) {
    QUrl url;
    if (text.rfind("http", 0) == 0) {
      url = QUrl(QString::fromStdString(text), QUrl::StrictMode);
      if (!url.isValid()) url = ZQPlayerPlayListItem::placeholderURL();
    } else {
      url = QUrl::fromLocalFile(QString::fromStdString(text));
    }
    items.push_back(std::make_shared<ZQPlayerPlayListItem>(url));
  }
  ZQPlayerPlayListItems added = defaultList()->add(items);
  reloadPanel();
  return added;
}

std::vector<QUrl> ZQPlayerPlayListBox::addMedia(const std::vector<std::string>& paths) {
  std::vector<QUrl> urls;
  for (const auto& item : addMediaItems(paths)) urls.push_back(item->fileURL());
  return urls;
}

std::shared_ptr<ZQPlayerPlayListPlayItemPicker> ZQPlayerPlayListBox::makePicker() {
  auto picker = std::make_shared<ZQPlayerPlayListPlayItemPicker>();
  picker->dataSource = currentDataSource_;
  picker->boxManager = boxManager();
  picker->currentPlayItem = lastPlayItem_;
  return picker;
}

void ZQPlayerPlayListBox::playEntry(const ZQPlayerPlayListItemRef& item) {
  if (!item) return;
  ZQLog::log(2, TAG(), "function check: play " + item->fileURL().toString().toStdString());
  playItem(id(), item);
}

void ZQPlayerPlayListBox::playFirst() {
  const auto list = makePicker()->currentPlayList();
  if (!list.empty()) playEntry(list.front());
}

void ZQPlayerPlayListBox::playLast() {
  const auto list = makePicker()->currentPlayList();
  if (!list.empty()) playEntry(list.back());
}

void ZQPlayerPlayListBox::setCurrentPlayListID(const std::string& listID, bool save) {
  currentPlayListID_ = listID;
  if (!save) return;
  ZQUserDefaults::setObject<std::string>(listID, kCurrentPlayListKey);
  if (listID.empty()) return;
  auto& history = ZQPlayerPlayListHistoryManager::shared();
  history.remove(listID);
  history.cacheList.insert(history.cacheList.begin(), listID);
  history.save();
}

void ZQPlayerPlayListBox::search(const std::string& keywords, bool save) {
  ZQPlayerPlayListItems results;
  if (!keywords.empty()) {
    const QString needle = foldedForSearch(QString::fromStdString(keywords));
    for (const auto& item : defaultList()->itemList()) {
      std::string name = item->fileName();
      if (name.empty()) name = item->fileURL().path().section('/', -1).toStdString();
      if (foldedForSearch(QString::fromStdString(name)).contains(needle)) results.push_back(item);
    }
  }
  setCurrentPlayListID(keywords, save);
  updateCurrentDataSource();
  if (auto temporary = temporaryList()) temporary->setItems(results, save);
  reloadPanel();
}

void ZQPlayerPlayListBox::play(const std::shared_ptr<ZQPlayerPlayListItem>& item,
                               const std::optional<std::string>& playListID) {
  playEntry(item);
  auto temporary = temporaryList();
  if (!playListID || !temporary || *playListID != temporary->playListID()) return;
  // Playing an entry of a search result is what enters the search into the history.
  setCurrentPlayListID(*playListID, true);
  temporary->setItems(temporary->itemList(), true);
}

namespace {
QString formatCount(const QString& text, int n) {
  QString formatted = text;
  if (formatted.contains("%d")) return formatted.replace("%d", QString::number(n));
  if (formatted.contains("%ld")) return formatted.replace("%ld", QString::number(n));
  return formatted;
}
}  // namespace

void ZQPlayerPlayListBox::deleteItems(const std::vector<std::shared_ptr<ZQPlayerPlayListItem>>& items) {
  const std::size_t n = items.size();
  std::weak_ptr<ZQPlayerPlayListBox> weak = std::dynamic_pointer_cast<ZQPlayerPlayListBox>(shared_from_this());
  // Clearing is judged against the whole default list, whichever list is shown.
  if (!confirmPresenter()) return;
  if (n == defaultList()->itemList().size()) {
    confirmPresenter()(ZQUIKitStyle::localized("boxes.playlist.clear", "boxes.playlist.clear"), [weak](bool confirmed) {
      if (auto self = weak.lock()) self->onClearConfirmed(confirmed);
    });
    return;
  }
  const QString title = formatCount(ZQUIKitStyle::localized("boxes.playlist.delete", "boxes.playlist.delete"),
                                    static_cast<int>(n));
  ZQPlayerPlayListItems entries(items.begin(), items.end());
  confirmPresenter()(title, [weak, entries](bool confirmed) {
    if (auto self = weak.lock()) self->onDeleteConfirmed(confirmed, entries);
  });
}

void ZQPlayerPlayListBox::stopPlayback() {
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(id(), [](ZQPlayerControlBoxInterface& facade) { facade.stop(false); });
}

void ZQPlayerPlayListBox::onClearConfirmed(bool confirmed) {
  if (!confirmed || !currentDataSource_) return;
  currentDataSource_->removeAll();
  refreshAfterRemoval();
  stopPlayback();
}

void ZQPlayerPlayListBox::onDeleteConfirmed(bool confirmed, const ZQPlayerPlayListItems& items) {
  if (!confirmed || !currentDataSource_) return;
  currentDataSource_->remove(items);
  refreshAfterRemoval();
  auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(id());
  if (!facade) return;
  const QUrl playing = facade->currentURL();
  if (ZQPlayerPlayListItemList::contains(items, playing)) stopPlayback();
}

void ZQPlayerPlayListBox::refreshAfterRemoval() {
  if (auto temporary = temporaryList()) {
    if (!temporary->itemList().empty()) {
      reloadPanel(false);
      return;
    }
    setCurrentPlayListID(std::string(), true);
    updateCurrentDataSource();
    // The panel follows to the default list instead of staying on a list that no longer exists.
    reloadPanel(false);
    return;
  }
  updateCurrentDataSource();
  reloadPanel(false);
}
