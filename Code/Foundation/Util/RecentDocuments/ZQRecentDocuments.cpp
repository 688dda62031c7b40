// The recent-documents list in the defaults.
#include "Foundation/Util/RecentDocuments/ZQRecentDocuments.h"

#include <QFileInfo>
#include <QMap>

#include "Platform/Defaults/UserDefaults.h"

namespace {

QString textOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded); }

void store(const QStringList& list, zq::platform::UserDefaults& store) {
  zq::platform::DefaultsArray stored;
  for (const QString& entry : list) stored.emplace_back(entry.toStdString());
  store.set(ZQRecentDocuments::kRecentDocumentsKey, zq::platform::DefaultsValue(std::move(stored)));
}

QString fileNameOf(const QString& document) {
  if (!document.startsWith('/')) return QString();
  return QFileInfo(document).fileName();
}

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
  ::store(list, store);
}

void ZQRecentDocuments::removeRecentDocumentURL(const QUrl& url) {
  removeRecentDocumentURL(url, zq::platform::UserDefaults::standard());
}

void ZQRecentDocuments::removeRecentDocumentURL(const QUrl& url, zq::platform::UserDefaults& store) {
  const QString text = textOf(url);
  QStringList list = recentDocuments(store);
  if (text.isEmpty() || list.removeAll(text) == 0) return;
  ::store(list, store);
}

QStringList ZQRecentDocuments::menuTitles(const QStringList& documents) {
  QMap<QString, int> uses;
  for (const QString& document : documents) {
    const QString name = fileNameOf(document);
    if (!name.isEmpty()) ++uses[name];
  }
  QStringList titles;
  for (const QString& document : documents) {
    const QString name = fileNameOf(document);
    if (name.isEmpty()) {
      titles << document;
    } else if (uses.value(name) > 1) {
      // The folder's whole path: two folders of one name would look alike again.
      titles << name + QStringLiteral(" — ") + QFileInfo(document).absolutePath();
    } else {
      titles << name;
    }
  }
  return titles;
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
