// Access grants by path. There is no sandbox here: a grant is the file URL's text, it resolves
// while the file exists, and access is open while the path is readable.
#include "Business/Player/PlayList/Model/ZQBookMark.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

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
  return !path.empty() && std::filesystem::exists(path, error);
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

void ZQBookMark::save(const QUrl& url) {
  writeQueue().async([url] { saveNow(url); });
}

void ZQBookMark::remove(const QUrl& url) {
  const std::string key = pathKey(url);
  writeQueue().async([key] {
    // Only a grant is removed: a setting that happens to share the text stays.
    if (key.empty() || !store().dataForKey(key)) return;
    store().removeObject(key);
  });
}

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
