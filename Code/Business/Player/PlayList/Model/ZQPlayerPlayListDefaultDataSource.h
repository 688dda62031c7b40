#pragma once
// The one persistent playlist, shared by every player window and kept in files of its own (see
// ZQPlayerPlayListStore). Saves asked for in a short span are written once, on the serial write
// queue, from a snapshot taken on the main thread. Until the stored list has been read once,
// nothing is written over it: entries added meanwhile are put in front of the stored ones when
// the read arrives. Stored data that does not read is kept aside.
#include <functional>
#include <memory>
#include <string>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListStore.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

class ZQPlayerPlayListDefaultDataSource : public ZQPlayerPlayListBaseDataSource,
                                          public std::enable_shared_from_this<ZQPlayerPlayListDefaultDataSource> {
 public:
  // Where earlier versions kept the list, inside the settings; moved out on the first load.
  static constexpr const char* kCacheKey = "kZQPlayerPlayListCacheKey";
  // Where earlier versions kept unreadable lists, inside the settings; moved out as well.
  static constexpr const char* kUnreadableKeyPrefix = "kZQPlayerPlayListCacheKey.unreadable.";
  // Saves asked for within this span are written once.
  static constexpr int kCoalesceMs = 300;
  static constexpr const char* kWriteQueueLabel = "cn.drennwal.quorvel.writelist";

  // Over the standard defaults and playlist files unless a store is given (the store must outlive
  // the data source); the playlist files then lie beside the given store's file.
  explicit ZQPlayerPlayListDefaultDataSource(zq::platform::UserDefaults* store = nullptr);
  ~ZQPlayerPlayListDefaultDataSource() override;

  // ZQPlayerPlayListDataSourceProtocol
  void loadPlayList(std::function<void()> completion) override;
  void remove(const ZQPlayerPlayListItems& items) override;

  // Adds the playable entries not listed yet at the front of the list, in name order, and
  // saves; answers all given entries sorted by name.
  ZQPlayerPlayListItems add(const ZQPlayerPlayListItems& items);
  // Puts a playable entry that is not listed yet first and saves.
  void insert(const ZQPlayerPlayListItemRef& item);
  // Whether an entry of the list has the URL.
  bool lists(const QUrl& url) const;
  // Moves the listed entry with the URL to the front, the same object, and saves; nothing when none has it.
  void moveToFront(const QUrl& url);
  // Optionally reloads from innerList, then writes innerList on the write queue, once for all the
  // saves asked for within kCoalesceMs.
  void save(bool refresh);
  // Encodes the list and stores it, on the calling thread; an encoding error writes nothing.
  void writeCache(const ZQPlayerPlayListItems& items);
  // The files the list is stored in.
  const ZQPlayerPlayListStore::Paths& storePaths() const { return fileStore_->paths(); }
  // Lists written to disk so far.
  std::uint64_t storedListWrites() const { return fileStore_->writeCount(); }
  // Reads the stored list off the main thread; the completion runs on the main queue with the
  // entries whose files still exist (network entries always).
  void readCache(std::function<void(ZQPlayerPlayListItems)> completion);

  // File URLs without the placeholder, and URLs whose text starts with "http".
  static bool isPlayable(const ZQPlayerPlayListItem& item);
  // Stable sort by fileName (the URL's last component while it is empty) in the file browser's order.
  static void sortItemsInPlace(ZQPlayerPlayListItems& items);

  // For callers that add entries by themselves: the entries go in front of innerList (no save;
  // follow with save(true)).
  void insertAtFront(const ZQPlayerPlayListItems& items);
  // The serial write queue.
  std::shared_ptr<zq::platform::DispatchQueue> queue() const { return queue_; }
  // Writes a save still waiting for its span at once and blocks until every save requested so
  // far has been stored (quitting, tests).
  void waitForPendingWrites();
  // Whether the stored list has been read (saves before that are held back).
  bool hasReadStorage() const { return hasReadStorage_; }

 private:
  zq::platform::UserDefaults& store() const;
  // Merges a stored list read from storage into what is held now and releases held saves.
  void takeStoredList(const ZQPlayerPlayListItems& stored);
  void enqueueWrite();
  // Takes the snapshot of a waiting save and hands it to the write queue.
  void flushWrite();

  zq::platform::UserDefaults* store_;
  std::shared_ptr<ZQPlayerPlayListStore> fileStore_;
  // Shared with the span's timer, which must not reach a data source that is gone.
  struct WriteTimer {
    ZQPlayerPlayListDefaultDataSource* owner = nullptr;
  };
  std::shared_ptr<WriteTimer> writeTimer_;
  bool writeWaiting_ = false;
  std::vector<ZQPlayerPlayListItem::Snapshot> waitingSnapshots_;
  std::shared_ptr<zq::platform::DispatchQueue> queue_;
  bool hasReadStorage_ = false;
  bool readInFlight_ = false;
  bool saveHeld_ = false;
  // URLs removed before the stored list arrived: they must not come back with it.
  std::vector<QUrl> removedBeforeRead_;
  std::vector<std::function<void()>> pendingLoadCompletions_;
};

using ZQPlayerPlayListDefaultDataSourceRef = std::shared_ptr<ZQPlayerPlayListDefaultDataSource>;
