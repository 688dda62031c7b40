// Playlist entries and their stored JSON form.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"

#include <QDir>
#include <fstream>
#include <iterator>

namespace {
const auto kNoCover = std::make_shared<const zq::platform::DefaultsBytes>();

// Absent and null keys read as the field's initial value.
const ZQJson* presentValue(const ZQJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}
}  // namespace

ZQJson ZQPlayerPlayListItem::Snapshot::toJson() const {
  ZQJson json = ZQJson::object();
  json["fileURL"] = ZQPlayerPlayListItemList::urlText(fileURL);
  json["fileName"] = fileName;
  json["playbackTime"] = playbackTime;
  json["duration"] = duration;
  json["localCoverImageData"] =
      zq_json_detail::base64Encode(localCoverImageData ? *localCoverImageData : zq::platform::DefaultsBytes{});
  return json;
}

ZQPlayerPlayListItem::ZQPlayerPlayListItem() : fileURL_(placeholderURL()), localCoverImageData_(kNoCover) {}

ZQPlayerPlayListItem::ZQPlayerPlayListItem(const QUrl& fileURL, std::string fileName, int64_t playbackTime,
                                           int64_t duration)
    : fileURL_(fileURL),
      fileName_(std::move(fileName)),
      playbackTime_(playbackTime),
      duration_(duration),
      localCoverImageData_(kNoCover) {}

QUrl ZQPlayerPlayListItem::fileURL() const {
  std::lock_guard lock(mutex_);
  return fileURL_;
}
void ZQPlayerPlayListItem::setFileURL(const QUrl& url) {
  std::lock_guard lock(mutex_);
  fileURL_ = url;
}
std::string ZQPlayerPlayListItem::fileName() const {
  std::lock_guard lock(mutex_);
  return fileName_;
}
void ZQPlayerPlayListItem::setFileName(const std::string& name) {
  std::lock_guard lock(mutex_);
  fileName_ = name;
}
int64_t ZQPlayerPlayListItem::playbackTime() const {
  std::lock_guard lock(mutex_);
  return playbackTime_;
}
void ZQPlayerPlayListItem::setPlaybackTime(int64_t ms) {
  std::lock_guard lock(mutex_);
  playbackTime_ = ms;
}
int64_t ZQPlayerPlayListItem::duration() const {
  std::lock_guard lock(mutex_);
  return duration_;
}
void ZQPlayerPlayListItem::setDuration(int64_t ms) {
  std::lock_guard lock(mutex_);
  duration_ = ms;
}
zq::platform::DefaultsBytes ZQPlayerPlayListItem::localCoverImageData() const {
  std::string file;
  {
    std::lock_guard lock(mutex_);
    if (!localCoverImageData_->empty() || localCoverImageFile_.empty()) return *localCoverImageData_;
    file = localCoverImageFile_;
  }
  std::ifstream in(file, std::ios::binary);
  return zq::platform::DefaultsBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void ZQPlayerPlayListItem::setLocalCoverImageData(zq::platform::DefaultsBytes data) {
  auto shared = std::make_shared<const zq::platform::DefaultsBytes>(std::move(data));
  std::lock_guard lock(mutex_);
  localCoverImageData_ = std::move(shared);
  localCoverImageFile_.clear();
}
bool ZQPlayerPlayListItem::hasCoverImage() const {
  std::lock_guard lock(mutex_);
  return !localCoverImageData_->empty() || !localCoverImageFile_.empty();
}
std::string ZQPlayerPlayListItem::localCoverImageFile() const {
  std::lock_guard lock(mutex_);
  return localCoverImageFile_;
}
void ZQPlayerPlayListItem::setLocalCoverImageFile(std::string path) {
  std::lock_guard lock(mutex_);
  localCoverImageFile_ = std::move(path);
  localCoverImageData_ = kNoCover;
}

ZQPlayerPlayListItem::Snapshot ZQPlayerPlayListItem::snapshot() const {
  std::lock_guard lock(mutex_);
  return Snapshot{fileURL_, fileName_, playbackTime_, duration_, localCoverImageData_, localCoverImageFile_};
}

std::shared_ptr<ZQPlayerPlayListItem> ZQPlayerPlayListItem::fromJson(const ZQJson& json) {
  if (!json.is_object()) return nullptr;
  auto item = std::make_shared<ZQPlayerPlayListItem>();
  try {
    if (const ZQJson* url = presentValue(json, "fileURL")) item->fileURL_ = ZQJsonCoding<QUrl>::decode(*url);
    if (const ZQJson* name = presentValue(json, "fileName")) item->fileName_ = ZQJsonCoding<std::string>::decode(*name);
    if (const ZQJson* time = presentValue(json, "playbackTime")) item->playbackTime_ = ZQJsonCoding<int64_t>::decode(*time);
    if (const ZQJson* duration = presentValue(json, "duration")) item->duration_ = ZQJsonCoding<int64_t>::decode(*duration);
    if (const ZQJson* cover = presentValue(json, "localCoverImageData")) {
      item->localCoverImageData_ =
          std::make_shared<const zq::platform::DefaultsBytes>(ZQJsonCoding<zq::platform::DefaultsBytes>::decode(*cover));
    }
  } catch (const std::exception&) {
    return nullptr;
  }
  return item;
}

QUrl ZQPlayerPlayListItem::placeholderURL() {
  return QUrl::fromLocalFile(QDir::current().absoluteFilePath(QString::fromLatin1(kPlaceholderPathText)));
}

bool ZQPlayerPlayListItem::isPlaceholderURL(const QUrl& url) {
  return url.path().contains(QString::fromLatin1(kPlaceholderPathText));
}

namespace ZQPlayerPlayListItemList {

long indexOf(const ZQPlayerPlayListItems& list, const QUrl& url) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] && list[i]->fileURL() == url) return static_cast<long>(i);
  }
  return -1;
}

bool contains(const ZQPlayerPlayListItems& list, const QUrl& url) { return indexOf(list, url) >= 0; }

ZQPlayerPlayListItemRef find(const ZQPlayerPlayListItems& list, const QUrl& url) {
  const long i = indexOf(list, url);
  return i < 0 ? nullptr : list[static_cast<std::size_t>(i)];
}

std::string urlText(const QUrl& url) { return zq_json_detail::urlText(url); }

std::string lastPathComponent(const QUrl& url) {
  QString path = url.path(QUrl::FullyDecoded);
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  if (path == "/") return "/";
  const qsizetype slash = path.lastIndexOf('/');
  return (slash < 0 ? path : path.mid(slash + 1)).toStdString();
}

}  // namespace ZQPlayerPlayListItemList
