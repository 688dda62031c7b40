#pragma once
// The playlist side of one player window: which list is shown (the default list or a search
// list), its panel, and the entry of the medium that plays. Engine events become playlist work
// (find or add the entry, resume, record progress, advance at the end); the panel's play, delete
// and search, the playlist keys and the context-menu entry come here too.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <functional>
#include <set>
#include <memory>
#include <optional>
#include <string>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListViewDelegate.h"
#include "Business/Protocols/ZQPlayerPlaySortBoxEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"
#include "Foundation/UIKit/Menu/ZQMenuItemInfo.h"

class ZQPlayerPlayListTemporaryDataSource;



class ZQPlayerPlayListBox : public ZQPlayerBaseBox,
                            public ZQPlayerPlayListBoxInterface,
                            public ZQPlayerPlayListViewDelegate,
                            public ZQPlayerPlaySortBoxEvent,
                            public ZQPlayerEngineBoxEvent,
                            public ZQPlayerHardwareEvent,
                            public ZQPlayerProgressBoxEvent {
 public:
  static constexpr const char* kCurrentPlayListKey = "kCurrentPlayListKey";
  static constexpr const char* kLastPlayItemURL = "kLastPlayItemURL";
  static constexpr const char* kEnableInPrivateKey = "enableInPrivateKey";
  static constexpr const char* kMenuID = "playlist";
  static constexpr int64_t kMenuPriority = 2000;
  const std::string kPrefKeyRecordPlaybackTime = "recordPlaybackTime";

  // The confirmation before deleting, and the alert after a failed medium (by default one that
  // belongs to the player window); tests answer them.
  using ConfirmPresenter = std::function<void(const QString& title, const std::function<void(bool)>& completion)>;
  using AlertPresenter = std::function<void(const QString& message)>;
  static ConfirmPresenter& confirmPresenter();
  static AlertPresenter& alertPresenter();

  ZQPlayerPlayListBox() = default;
  ~ZQPlayerPlayListBox() override;
  std::string className() const override { return "ZQPlayerPlayListBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;

  // ZQPlayerPlayListBoxInterface (and the panel's delegate where the two meet)
  std::vector<QUrl> addMedia(const std::vector<std::string>& paths) override;
  std::shared_ptr<ZQPlayerPlayListPlayItemPicker> makePicker() override;
  void playFirst() override;
  void playLast() override;
  void setCurrentPlayListID(const std::string& id, bool save) override;
  void search(const std::string& keywords, bool save) override;
  void makeMenu() override;
  ZQPlayerPlayListView* playListView() override { return playListView_; }
  std::shared_ptr<ZQPlayerPlayListDataSourceProtocol> currentDataSource() override { return currentDataSource_; }
  std::shared_ptr<ZQPlayerPlayListItem> currentPlayItem() override { return currentPlayItem_; }
  std::shared_ptr<ZQPlayerPlayListItem> lastPlayItem() override { return lastPlayItem_; }

  // The entries added, as the default list answers them.
  ZQPlayerPlayListItems addMediaItems(const std::vector<std::string>& paths);
  // The context-menu entry with its four children (previous, next, first, last).
  ZQMenuItemInfo menuItem() override;
  void onMenuItemTapped(const std::string& title);
  const std::optional<std::string>& currentPlayListID() const { return currentPlayListID_; }

  // ZQPlayerPlayListViewDelegate
  void play(const std::shared_ptr<ZQPlayerPlayListItem>& item, const std::optional<std::string>& playListID) override;
  void deleteItems(const std::vector<std::shared_ptr<ZQPlayerPlayListItem>>& items) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerSourceDidChanged() override;
  void onPlayerPrepared() override;
  void onPlayerProgressChangedWithTime(int64_t ms) override;
  void onPlayerWillEnd() override;
  void onPlayerWillStopWithFail(bool fail) override;
  void onPlayerDidEnd() override;

  // ZQPlayerPlaySortBoxEvent: the shown list in the order the sort box chose.
  void playListSortDidChange() override;

  // ZQPlayerHardwareEvent
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;

  // ZQPlayerProgressBoxEvent: a seek made while paused reports no progress, so the target is
  // the entry's position from now on (the one shown and the one to resume at).
  void onPlayerWillSeek(int64_t ms) override;

  void didLoadDefaultList();
  void updateCurrentDataSource();
  void setupPlayListView();
  void onClearConfirmed(bool confirmed);
  void onDeleteConfirmed(bool confirmed, const ZQPlayerPlayListItems& items);
  void refreshAfterRemoval();

  // What the failure alert says of a medium: its name and the reason in words.
  static QString failureMessage(const QUrl& url);
  // The reason alone, from what the medium is: missing, unreadable, no media at all, or media
  // that could not be decoded; an address that gave no playable stream.
  static QString failureReason(const QUrl& url);
  QMessageBox* failureAlert() const { return failureAlert_; }

 private:
  // The shown list when it is a search list, else null.
  std::shared_ptr<ZQPlayerPlayListTemporaryDataSource> temporaryList() const;
  void reloadPanel(bool animated = true);
  void playEntry(const ZQPlayerPlayListItemRef& item);
  void stopPlayback();
  bool recordsPlaybackTime() const;
  // A failed medium: the alert, the failed entry as the reference for Next, and the advance.
  void mediumDidFail(const QUrl& url);
  void advanceAfterFailure();

  ZQPlayerPlayListItemRef lastPlayItem_;
  ZQPlayerPlayListItemRef currentPlayItem_;
  std::optional<std::string> currentPlayListID_;
  std::shared_ptr<ZQPlayerPlayListDataSourceProtocol> currentDataSource_;
  QPointer<ZQPlayerPlayListView> playListView_;
  QPointer<QMessageBox> failureAlert_;
  bool failureAlertClosesOnNextStart_ = false;
  // The next source is one the box started by itself (end of a medium, after a failure).
  bool pendingAdvance_ = false;
  bool currentStartedByAdvance_ = false;
  // Entries that failed since the last medium that played: an advance never comes back to one.
  std::set<QUrl> failedInChain_;
};
