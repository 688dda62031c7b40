#pragma once
// Persistent access grants for files and folders the user picked, one per path in the standard
// defaults (key: the path, value: the grant's bytes). Without a sandbox the grant records the
// file URL and access is open whenever the path is readable. Failures end in false or nothing.
#include <QUrl>
#include <functional>
#include <optional>

#include "Platform/Defaults/UserDefaults.h"

class ZQBookMark {
 public:
  ZQBookMark() = delete;

  // Records a grant for a reachable local file or folder, on the calling thread.
  static void saveNow(const QUrl& url);
  // saveNow later on the bookmark queue (serial: saves and removals keep their order).
  static void save(const QUrl& url);
  // Forgets the grant later on the bookmark queue.
  static void remove(const QUrl& url);
  // Opens access from the stored grant; false without one.
  static bool startAccessing(const QUrl& url);
  // The same on a global queue; the completion runs there.
  static void startAccessing(const QUrl& url, std::function<void(bool)> completion);
  // Closes access opened from the stored grant; false without one or with a stale one.
  static bool stopAccessing(const QUrl& url);

  // The grant's bytes for a URL, none when the platform refuses one (network URLs, unreachable
  // files).
  static std::optional<zq::platform::DefaultsBytes> makeBookmarkData(const QUrl& url);
  struct Resolved {
    QUrl url;
    bool isStale = false;
  };
  // None when the bytes name no local file.
  static std::optional<Resolved> resolveBookmarkData(const zq::platform::DefaultsBytes& data);
};
