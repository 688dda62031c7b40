// The recent-documents list in the defaults.
#include "Foundation/Util/RecentDocuments/ZQRecentDocuments.h"

#include "Platform/Defaults/UserDefaults.h"

namespace {

QString textOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded); }

}  // namespace

void ZQRecentDocuments::noteNewRecentDocumentURL(const QUrl& url) {
  noteNewRecentDocumentURL(url, zq::platform::UserDefaults::standard());
}

void ZQRecentDocuments::noteNewRecentDocumentURL(const QUrl& url, zq::platform::UserDefaults& store) {
  const QString text = textOf(url);
  if (text.isEmpty()) return;
  QStringList list = recentDocuments(store);
  list.removeAll(text);
  list.prepend(text);
  while (list.size() > kMaxCount) list.removeLast();
  zq::platform::DefaultsArray stored;
  for (const QString& entry : list) stored.emplace_back(entry.toStdString());
  store.set(kRecentDocumentsKey, zq::platform::DefaultsValue(std::move(stored)));
}

QStringList ZQRecentDocuments::recentDocuments() { return recentDocuments(zq::platform::UserDefaults::standard()); }

QStringList ZQRecentDocuments::recentDocuments(const zq::platform::UserDefaults& store) {
  QStringList list;
  const auto stored = store.arrayForKey(kRecentDocumentsKey);
  if (!stored) return list;
  for (const auto& entry : *stored) {
    // An entry that is not a text is skipped; the rest stays.
    if (const auto* text = std::get_if<std::string>(&entry.value)) list << QString::fromStdString(*text);
  }
  return list;
}

void ZQRecentDocuments::clearRecentDocuments() { clearRecentDocuments(zq::platform::UserDefaults::standard()); }

void ZQRecentDocuments::clearRecentDocuments(zq::platform::UserDefaults& store) { store.removeObject(kRecentDocumentsKey); }
