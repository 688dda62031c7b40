#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"

namespace {

// The value under the key, or null when it is missing.
const ZQJson& field(const ZQJson& object, const char* key) {
  static const ZQJson null;
  const auto it = object.find(key);
  return it == object.end() ? null : *it;
}

template <class T>
T read(const ZQJson& object, const char* key, T fallback) {
  const ZQJson& value = field(object, key);
  return value.is_null() ? fallback : ZQJsonCoding<T>::decode(value);
}

}  // namespace

std::optional<ZQPlayerBTTaskSourceType> makeZQPlayerBTTaskSourceType(std::int64_t rawValue) {
  if (rawValue < 0 || rawValue > 2) return std::nullopt;
  return static_cast<ZQPlayerBTTaskSourceType>(rawValue);
}

std::optional<ZQPlayerBTTaskDownloadState> makeZQPlayerBTTaskDownloadState(std::int64_t rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<ZQPlayerBTTaskDownloadState>(rawValue);
}

QUrl zqEmptyFileURL() { return QUrl(QStringLiteral("file:")); }

ZQJson ZQJsonCoding<ZQPlayerBTTaskFileInfoPtr>::encode(const ZQPlayerBTTaskFileInfoPtr& file) {
  const ZQPlayerBTTaskFileInfo empty;
  const ZQPlayerBTTaskFileInfo& f = file ? *file : empty;
  ZQJson json = ZQJson::object();
  json["name"] = f.name;
  json["fileIndex"] = f.fileIndex;
  json["fileSize"] = f.fileSize;
  json["downloadSize"] = f.downloadSize;
  json["isSelect"] = f.isSelect;
  return json;
}

ZQPlayerBTTaskFileInfoPtr ZQJsonCoding<ZQPlayerBTTaskFileInfoPtr>::decode(const ZQJson& json) {
  if (!json.is_object()) throw ZQJsonDecodeError("file is not an object");
  auto file = std::make_shared<ZQPlayerBTTaskFileInfo>();
  file->name = read<std::string>(json, "name", "");
  file->fileIndex = read<std::int32_t>(json, "fileIndex", 0);
  file->fileSize = read<std::int64_t>(json, "fileSize", 0);
  file->downloadSize = read<std::int64_t>(json, "downloadSize", 0);
  file->isSelect = read<bool>(json, "isSelect", false);
  return file;
}

ZQJson ZQJsonCoding<ZQPlayerBTTaskItemPtr>::encode(const ZQPlayerBTTaskItemPtr& task) {
  const ZQPlayerBTTaskItem empty;
  const ZQPlayerBTTaskItem& t = task ? *task : empty;
  ZQJson json = ZQJson::object();
  json["btHash"] = t.btHash;
  json["name"] = t.name;
  json["sourceURL"] = ZQJsonCoding<QUrl>::encode(t.sourceURL);
  json["saveURL"] = ZQJsonCoding<QUrl>::encode(t.saveURL);
  json["sourceType"] = static_cast<int>(t.sourceType);
  json["downloadState"] = static_cast<int>(t.downloadState);
  json["totalSize"] = t.totalSize;
  json["downloadSize"] = t.downloadSize;
  json["downloadSpeed"] = t.downloadSpeed;
  json["accDownloadSpeed"] = t.accDownloadSpeed;
  json["fileList"] = ZQJsonCoding<std::vector<ZQPlayerBTTaskFileInfoPtr>>::encode(t.fileList);
  json["playImmediately"] = t.playImmediately;
  return json;
}

ZQPlayerBTTaskItemPtr ZQJsonCoding<ZQPlayerBTTaskItemPtr>::decode(const ZQJson& json) {
  if (!json.is_object()) throw ZQJsonDecodeError("task is not an object");
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->btHash = read<std::string>(json, "btHash", "");
  task->name = read<std::string>(json, "name", "");
  task->sourceURL = read<QUrl>(json, "sourceURL", zqEmptyFileURL());
  task->saveURL = read<QUrl>(json, "saveURL", zqEmptyFileURL());
  const auto source = makeZQPlayerBTTaskSourceType(read<std::int64_t>(json, "sourceType", 0));
  if (!source) throw ZQJsonDecodeError("no such source type");
  task->sourceType = *source;
  // A stored task without a state reads as downloading.
  const auto state = makeZQPlayerBTTaskDownloadState(read<std::int64_t>(json, "downloadState", 1));
  if (!state) throw ZQJsonDecodeError("no such download state");
  task->downloadState = *state;
  task->totalSize = read<std::int64_t>(json, "totalSize", 0);
  task->downloadSize = read<std::int64_t>(json, "downloadSize", 0);
  task->downloadSpeed = read<std::int32_t>(json, "downloadSpeed", 0);
  task->accDownloadSpeed = read<std::int64_t>(json, "accDownloadSpeed", 0);
  task->fileList = read<std::vector<ZQPlayerBTTaskFileInfoPtr>>(json, "fileList", {});
  task->playImmediately = read<bool>(json, "playImmediately", false);
  return task;
}
