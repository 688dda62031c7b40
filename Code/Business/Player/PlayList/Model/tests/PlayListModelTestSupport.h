#pragma once
// Helpers of the playlist model tests: the process set-up, entries from paths, a private store
// file that can be read again from disk, and waits for the loading and writing queues.
#include <QUrl>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListDefaultDataSource.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Platform/Defaults/UserDefaults.h"
#include "zqtest/TempDir.h"

void playListModelTestApp();

QUrl fileURL(const std::string& path);
ZQPlayerPlayListItemRef entry(const QUrl& url, const std::string& name = {}, int64_t playbackTime = 0,
                              int64_t duration = 0);
ZQPlayerPlayListItemRef fileEntry(const std::string& path, const std::string& name = {});
// File names (or URL texts for entries without a name) in list order.
std::vector<std::string> namesOf(const ZQPlayerPlayListItems& list);
std::vector<std::string> urlsOf(const ZQPlayerPlayListItems& list);

// A defaults store of its own in a fresh folder; reopen() reads the file again as a new process would.
struct TestStore {
  zqtest::TempDir dir;
  std::unique_ptr<zq::platform::UserDefaults> store;
  TestStore();
  zq::platform::UserDefaults& operator*() { return *store; }
  zq::platform::UserDefaults* get() { return store.get(); }
  zq::platform::UserDefaults* operator->() { return store.get(); }
  void reopen();
  // The text of the data under a key, "<absent>" without one.
  std::string text(const std::string& key) const;
  void setText(const std::string& key, const std::string& text);
  // The playlist's own file beside the store, "<absent>" without one.
  std::filesystem::path listFile() const { return dir.path() / "PlayList.json"; }
  std::string listText() const;
  void setListText(const std::string& text) const;
};

// Loads the list and runs the event loop until its completion ran.
bool loadAndWait(ZQPlayerPlayListDataSourceProtocol& dataSource);
// Waits until the saves asked for so far are stored.
void flush(ZQPlayerPlayListDefaultDataSource& dataSource);
// Runs the main queue for a moment so that queued blocks can run.
void settle();
