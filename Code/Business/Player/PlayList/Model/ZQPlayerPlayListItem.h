#pragma once
// One medium of the playlist. A single entry object is shared by every list, box and picker that
// holds it, so a field written through one holder is seen by all; entries stand for the same
// medium when their fileURLs are equal, never by identity. Fields are guarded so that the write
// queue can take a snapshot while the main thread updates positions, durations and covers.
#include <QUrl>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Platform/Defaults/UserDefaults.h"

class ZQPlayerPlayListItem {
 public:
  // The fields as they stood at one moment; cheap to take (the cover bytes are shared).
  struct Snapshot {
    QUrl fileURL;
    std::string fileName;
    int64_t playbackTime = 0;
    int64_t duration = 0;
    std::shared_ptr<const zq::platform::DefaultsBytes> localCoverImageData;
    // The cover's file in the cache folder when it is kept there and not in memory.
    std::string localCoverImageFile;
    ZQJson toJson() const;
  };

  // The placeholder URL, an empty name, times 0 and no cover.
  ZQPlayerPlayListItem();
  explicit ZQPlayerPlayListItem(const QUrl& fileURL, std::string fileName = {}, int64_t playbackTime = 0,
                                int64_t duration = 0);
  ZQPlayerPlayListItem(const ZQPlayerPlayListItem&) = delete;
  ZQPlayerPlayListItem& operator=(const ZQPlayerPlayListItem&) = delete;

  QUrl fileURL() const;
  void setFileURL(const QUrl& url);
  std::string fileName() const;
  void setFileName(const std::string& name);
  // Milliseconds.
  int64_t playbackTime() const;
  void setPlaybackTime(int64_t ms);
  int64_t duration() const;
  void setDuration(int64_t ms);
  // The encoded cover image; empty while none has been made. A cover kept as a file is read from
  // it each time, so a long list holds no covers in memory.
  zq::platform::DefaultsBytes localCoverImageData() const;
  void setLocalCoverImageData(zq::platform::DefaultsBytes data);
  bool hasCoverImage() const;
  // The cover as a file of the cache folder (what the stored list refers to).
  std::string localCoverImageFile() const;
  void setLocalCoverImageFile(std::string path);

  Snapshot snapshot() const;
  // True when fileURL is the placeholder that stands for no medium.
  bool isPlaceholder() const { return isPlaceholderURL(fileURL()); }
  // Same medium: equal fileURLs.
  bool isSameMedium(const ZQPlayerPlayListItem& other) const { return fileURL() == other.fileURL(); }

  // The stored JSON object: all five keys, the cover as Base64 text.
  ZQJson toJson() const { return snapshot().toJson(); }
  // Absent or null keys take their initial values; a wrong type or an unreadable URL gives null.
  static std::shared_ptr<ZQPlayerPlayListItem> fromJson(const ZQJson& json);

  // The file URL of the relative path "quorvel_emptyurl".
  static QUrl placeholderURL();
  static bool isPlaceholderURL(const QUrl& url);
  static constexpr const char* kPlaceholderPathText = "quorvel_emptyurl";

 private:
  mutable std::mutex mutex_;
  QUrl fileURL_;
  std::string fileName_;
  int64_t playbackTime_ = 0;
  int64_t duration_ = 0;
  std::shared_ptr<const zq::platform::DefaultsBytes> localCoverImageData_;
  std::string localCoverImageFile_;
};

using ZQPlayerPlayListItemRef = std::shared_ptr<ZQPlayerPlayListItem>;
using ZQPlayerPlayListItems = std::vector<ZQPlayerPlayListItemRef>;

// Helpers over lists of entries, comparing by fileURL.
namespace ZQPlayerPlayListItemList {
// Index of the first entry with the URL, or -1.
long indexOf(const ZQPlayerPlayListItems& list, const QUrl& url);
bool contains(const ZQPlayerPlayListItems& list, const QUrl& url);
ZQPlayerPlayListItemRef find(const ZQPlayerPlayListItems& list, const QUrl& url);
// The absolute text of a URL as stored (file URLs percent-encoded).
std::string urlText(const QUrl& url);
// The last path component of the URL, percent-decoded.
std::string lastPathComponent(const QUrl& url);
}  // namespace ZQPlayerPlayListItemList
