#pragma once
// A download task and its files: the records the torrent manager fills, the task list keeps and
// stores, and the torrent views show. Both are shared by reference and changed in place.
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"

enum class ZQPlayerBTTaskSourceType : int {
  torrent = 0,         // added from a .torrent file
  magnet = 1,          // a magnet link whose metadata was known
  seeking_magnet = 2,  // a magnet link queued while its metadata is missing; no files yet
};
std::optional<ZQPlayerBTTaskSourceType> makeZQPlayerBTTaskSourceType(std::int64_t rawValue);

enum class ZQPlayerBTTaskDownloadState : int { pause = 0, downloading = 1, complete = 2, error = 3 };
std::optional<ZQPlayerBTTaskDownloadState> makeZQPlayerBTTaskDownloadState(std::int64_t rawValue);

// "file:" – the file URL of the empty path, the value of an unset address.
QUrl zqEmptyFileURL();

class ZQPlayerBTTaskFileInfo {
 public:
  std::string name;  // path relative to the save folder
  std::int32_t fileIndex = 0;
  std::int64_t fileSize = 0;
  std::int64_t downloadSize = 0;  // updated only while the file is selected
  bool isSelect = false;

  bool isFinished() const { return downloadSize == fileSize; }
};
using ZQPlayerBTTaskFileInfoPtr = std::shared_ptr<ZQPlayerBTTaskFileInfo>;

class ZQPlayerBTTaskItem {
 public:
  std::string btHash;
  std::string name;
  QUrl sourceURL = zqEmptyFileURL();
  QUrl saveURL = zqEmptyFileURL();
  ZQPlayerBTTaskSourceType sourceType = ZQPlayerBTTaskSourceType::torrent;
  ZQPlayerBTTaskDownloadState downloadState = ZQPlayerBTTaskDownloadState::pause;
  std::int64_t totalSize = 0;
  std::int64_t downloadSize = 0;
  std::int32_t downloadSpeed = 0;
  std::int64_t accDownloadSpeed = 0;
  std::vector<ZQPlayerBTTaskFileInfoPtr> fileList;
  bool playImmediately = false;
};
using ZQPlayerBTTaskItemPtr = std::shared_ptr<ZQPlayerBTTaskItem>;

// The stored forms. Decoding is strict: a present key of the wrong type, a number out of range,
// an enumeration value without a case or an address that does not parse throws, which fails
// the whole stored array. Missing keys and nulls take the defaults; unknown keys are ignored.
template <>
struct ZQJsonCoding<ZQPlayerBTTaskFileInfoPtr> {
  static ZQJson encode(const ZQPlayerBTTaskFileInfoPtr& file);
  static ZQPlayerBTTaskFileInfoPtr decode(const ZQJson& json);
};
template <>
struct ZQJsonCoding<ZQPlayerBTTaskItemPtr> {
  static ZQJson encode(const ZQPlayerBTTaskItemPtr& task);
  static ZQPlayerBTTaskItemPtr decode(const ZQJson& json);
};
