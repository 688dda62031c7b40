#pragma once
// The recent documents: the media the user opened lately, newest first, without repeats, at
// most ten, kept as a list of texts in the defaults (a file's path, or an address) the way a Qt
// application keeps its recent files. The File menu's "Open Recent" lists them.
#include <QStringList>
#include <QUrl>
#include <string>

namespace zq::platform {
class UserDefaults;
}

class ZQRecentDocuments {
 public:
  ZQRecentDocuments() = delete;

  static constexpr const char* kRecentDocumentsKey = "recentDocuments";
  static constexpr int kMaxCount = 10;

  static void noteNewRecentDocumentURL(const QUrl& url);
  static void noteNewRecentDocumentURL(const QUrl& url, zq::platform::UserDefaults& store);
  static QStringList recentDocuments();
  static QStringList recentDocuments(const zq::platform::UserDefaults& store);
  // A source that failed to play leaves the list.
  static void removeRecentDocumentURL(const QUrl& url);
  static void removeRecentDocumentURL(const QUrl& url, zq::platform::UserDefaults& store);
  // The menu's titles for the entries: the file name, and where two entries share it, the name with
  // the folder it lies in; an address stays whole.
  static QStringList menuTitles(const QStringList& documents);
  static void clearRecentDocuments();
  static void clearRecentDocuments(zq::platform::UserDefaults& store);
};
