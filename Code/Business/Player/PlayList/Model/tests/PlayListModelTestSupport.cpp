// The playlist model tests' helpers.
#include "PlayListModelTestSupport.h"

#include <QDir>
#include <chrono>
#include <fstream>
#include <iterator>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"

void playListModelTestApp() { playerTestSetUpProcess("ZQPlayListModelTests"); }

QUrl fileURL(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

ZQPlayerPlayListItemRef entry(const QUrl& url, const std::string& name, int64_t playbackTime, int64_t duration) {
  return std::make_shared<ZQPlayerPlayListItem>(url, name, playbackTime, duration);
}

ZQPlayerPlayListItemRef fileEntry(const std::string& path, const std::string& name) {
  return entry(fileURL(path), name);
}

std::vector<std::string> namesOf(const ZQPlayerPlayListItems& list) {
  std::vector<std::string> names;
  for (const auto& item : list) {
    names.push_back(item->fileName().empty() ? ZQPlayerPlayListItemList::urlText(item->fileURL()) : item->fileName());
  }
  return names;
}

std::vector<std::string> urlsOf(const ZQPlayerPlayListItems& list) {
  std::vector<std::string> urls;
  for (const auto& item : list) urls.push_back(ZQPlayerPlayListItemList::urlText(item->fileURL()));
  return urls;
}

TestStore::TestStore() { reopen(); }

void TestStore::reopen() {
  store.reset();
  store = std::make_unique<zq::platform::UserDefaults>(dir / "defaults.json");
}

std::string TestStore::text(const std::string& key) const {
  const auto data = store->dataForKey(key);
  return data ? std::string(data->begin(), data->end()) : "<absent>";
}

void TestStore::setText(const std::string& key, const std::string& text) {
  store->set(key, zq::platform::DefaultsBytes(text.begin(), text.end()));
}

std::string TestStore::listText() const {
  std::ifstream in(listFile(), std::ios::binary);
  if (!in) return "<absent>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TestStore::setListText(const std::string& text) const { std::ofstream(listFile(), std::ios::binary) << text; }

bool loadAndWait(ZQPlayerPlayListDataSourceProtocol& dataSource) {
  auto done = std::make_shared<bool>(false);
  dataSource.loadPlayList([done] { *done = true; });
  return spinUntil([done] { return *done; });
}

void flush(ZQPlayerPlayListDefaultDataSource& dataSource) { dataSource.waitForPendingWrites(); }

void settle() {
  auto done = std::make_shared<bool>(false);
  zq::platform::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(20), [done] { *done = true; });
  spinUntil([done] { return *done; });
}
