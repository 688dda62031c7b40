#pragma once
// The one persistent playlist, shared by every player window and kept as a JSON array of
// entries under "kZQPlayerPlayListCacheKey". Saves are written in request order on the serial
// write queue, from a snapshot taken on the main thread. Until the stored list has been read
// once, nothing is written over it: entries added meanwhile are put in front of the stored ones
// when the read arrives. Stored data that does not read is kept aside under a key of its own.
#include <functional>
#include <memory>
#include <string>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

class ZQPlayerPlayListDefaultDataSource : public ZQPlayerPlayListBaseDataSource,
                                          public std::enable_shared_from_this<ZQPlayerPlayListDefaultDataSource> {
 public:
  static constexpr const char* kCacheKey = "kZQPlayerPlayListCacheKey";
  // Unreadable stored lists are kept under this prefix followed by the time they were found.
  static constexpr const char* kUnreadableKeyPrefix = "kZQPlayerPlayListCacheKey.unreadable.";
  static constexpr const char* kWriteQueueLabel = "cn.drennwal.quorvel.writelist";

  // Over the standard defaults unless a store is given (the store must outlive the data source).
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
  // Optionally reloads from innerList, then writes innerList on the write queue.
  void save(bool refresh);
  // Encodes the list and stores it, on the calling thread; an encoding error writes nothing.
  void writeCache(const ZQPlayerPlayListItems& items);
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
  // Blocks until every save requested so far has been stored (quitting, tests).
  void waitForPendingWrites();
  // Whether the stored list has been read (saves before that are held back).
  bool hasReadStorage() const { return hasReadStorage_; }

 private:
  zq::platform::UserDefaults& store() const;
  // Merges a stored list read from storage into what is held now and releases held saves.
  void takeStoredList(const ZQPlayerPlayListItems& stored);
  void enqueueWrite();

  zq::platform::UserDefaults* store_;
  std::shared_ptr<zq::platform::DispatchQueue> queue_;
  bool hasReadStorage_ = false;
  bool readInFlight_ = false;
  bool saveHeld_ = false;
  // URLs removed before the stored list arrived: they must not come back with it.
  std::vector<QUrl> removedBeforeRead_;
  std::vector<std::function<void()>> pendingLoadCompletions_;
};

using ZQPlayerPlayListDefaultDataSourceRef = std::shared_ptr<ZQPlayerPlayListDefaultDataSource>;
