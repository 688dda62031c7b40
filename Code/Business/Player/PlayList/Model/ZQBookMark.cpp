// Access grants by path. There is no sandbox here: a grant is the file URL's text, it resolves
// while the file exists, and access is open while the path is readable.
#include "Business/Player/PlayList/Model/ZQBookMark.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <system_error>

#include "Platform/Application/FileNames.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {
zq::platform::UserDefaults& store() { return zq::platform::UserDefaults::standard(); }

// Saves and removals run in the order they were asked for, so a removal is never undone by an
// earlier save that finished late.
zq::platform::DispatchQueue& writeQueue() {
  static const std::shared_ptr<zq::platform::DispatchQueue> queue =
      zq::platform::DispatchQueue::serial("cn.drennwal.quorvel.bookmark");
  return *queue;
}

std::string pathKey(const QUrl& url) { return url.path(QUrl::FullyDecoded).toStdString(); }

bool exists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(zq::platform::nativePath(path), error);
}
}  // namespace

std::optional<zq::platform::DefaultsBytes> ZQBookMark::makeBookmarkData(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QUrl clean = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
  if (!exists(clean.toLocalFile().toStdString())) return std::nullopt;
  const std::string text = clean.toString(QUrl::FullyEncoded).toStdString();
  return zq::platform::DefaultsBytes(text.begin(), text.end());
}

std::optional<ZQBookMark::Resolved> ZQBookMark::resolveBookmarkData(const zq::platform::DefaultsBytes& data) {
  if (data.empty()) return std::nullopt;
  const QUrl url(QString::fromUtf8(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())),
                 QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  if (!exists(url.toLocalFile().toStdString())) return std::nullopt;
  return Resolved{url, false};
}

void ZQBookMark::saveNow(const QUrl& url) {
  const std::optional<zq::platform::DefaultsBytes> data = makeBookmarkData(url);
  if (!data) return;
  store().set(pathKey(url), *data);
}

namespace {
// Grants asked for before the write queue comes round are stored together: opening a folder of
// thousands of files rewrites the settings file once, not once per file.
struct PendingGrants {
  std::mutex mutex;
  // In the order asked for; none removes the grant.
  std::vector<std::pair<std::string, std::optional<QUrl>>> writes;
  bool drainQueued = false;
};

PendingGrants& pending() {
  static auto* grants = new PendingGrants;
  return *grants;
}

void drainGrants() {
  std::vector<std::pair<std::string, std::optional<QUrl>>> writes;
  {
    std::lock_guard lock(pending().mutex);
    writes.swap(pending().writes);
    pending().drainQueued = false;
  }
  std::vector<std::pair<std::string, std::optional<zq::platform::DefaultsValue>>> batch;
  std::map<std::string, bool> heldAfter;  // whether the key holds a grant after the batch so far
  batch.reserve(writes.size());
  for (const auto& [key, url] : writes) {
    if (url) {
      const std::optional<zq::platform::DefaultsBytes> data = ZQBookMark::makeBookmarkData(*url);
      if (!data) continue;
      batch.emplace_back(key, zq::platform::DefaultsValue(*data));
      heldAfter[key] = true;
      continue;
    }
    // Only a grant is removed: a setting that happens to share the text stays.
    const auto earlier = heldAfter.find(key);
    const bool held = earlier != heldAfter.end() ? earlier->second : store().dataForKey(key).has_value();
    if (key.empty() || !held) continue;
    batch.emplace_back(key, std::nullopt);
    heldAfter[key] = false;
  }
  store().apply(batch);
}

void queueGrant(std::string key, std::optional<QUrl> url) {
  bool queueDrain = false;
  {
    std::lock_guard lock(pending().mutex);
    pending().writes.emplace_back(std::move(key), std::move(url));
    queueDrain = !pending().drainQueued;
    pending().drainQueued = true;
  }
  if (queueDrain) writeQueue().async(drainGrants);
}
}  // namespace

void ZQBookMark::save(const QUrl& url) { queueGrant(pathKey(url), url); }

void ZQBookMark::remove(const QUrl& url) { queueGrant(pathKey(url), std::nullopt); }

bool ZQBookMark::startAccessing(const QUrl& url) {
  const std::optional<zq::platform::DefaultsBytes> data = store().dataForKey(pathKey(url));
  if (!data) return false;
  const std::optional<Resolved> resolved = resolveBookmarkData(*data);
  if (resolved && resolved->isStale) save(url);
  if (!resolved) return false;
  return ::access(resolved->url.toLocalFile().toLocal8Bit().constData(), R_OK) == 0;
}

void ZQBookMark::startAccessing(const QUrl& url, std::function<void(bool)> completion) {
  zq::platform::DispatchQueue::global()->async([url, completion = std::move(completion)] {
    const bool granted = startAccessing(url);
    if (completion) completion(granted);
  });
}

bool ZQBookMark::stopAccessing(const QUrl& url) {
  const std::optional<zq::platform::DefaultsBytes> data = store().dataForKey(pathKey(url));
  if (!data) return false;
  const std::optional<Resolved> resolved = resolveBookmarkData(*data);
  if (!resolved || resolved->isStale) return false;
  return true;
}
