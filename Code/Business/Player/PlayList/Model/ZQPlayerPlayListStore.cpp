// The playlist's list file and cover files.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListStore.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <algorithm>
#include <set>

#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/BundleInfo.h"
#include "Platform/Defaults/AtomicFile.h"

namespace {
constexpr const char* kLogTag = "PlayList";
constexpr const char* kListFileName = "PlayList.json";
constexpr const char* kCoverFolderName = "PlayListCovers";
constexpr const char* kCoverNameKey = "localCoverImageName";
constexpr const char* kCoverSuffix = ".jpg";

namespace fs = std::filesystem;
using zq::platform::detail::ReadStatus;

// A cover name as this store makes them: 40 hex digits and the suffix, nothing that leaves the folder.
bool isCoverName(const std::string& name) {
  const std::string suffix = kCoverSuffix;
  if (name.size() != 40 + suffix.size() || name.compare(40, suffix.size(), suffix) != 0) return false;
  return std::all_of(name.begin(), name.begin() + 40, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string hashName(const zq::platform::DefaultsBytes& bytes) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Sha1);
  return digest.toHex().toStdString() + kCoverSuffix;
}

const ZQJson* presentValue(const ZQJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}
}  // namespace

ZQPlayerPlayListStore::Paths ZQPlayerPlayListStore::standardPaths() {
  const std::string id = zq::platform::kBundleIdentifier;
  const fs::path config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
  const fs::path cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
  return {config / id / kListFileName, cache / id / kCoverFolderName};
}

ZQPlayerPlayListStore::Paths ZQPlayerPlayListStore::pathsBeside(const fs::path& settingsFile) {
  const fs::path folder = settingsFile.parent_path();
  return {folder / kListFileName, folder / kCoverFolderName};
}

ZQPlayerPlayListStore::Parsed ZQPlayerPlayListStore::parse(std::string_view bytes, const fs::path& coverFolder) {
  Parsed result;
  const ZQJson json = ZQJson::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!json.is_array()) {
    result.unreadable = true;
    return result;
  }
  result.items.reserve(json.size());
  for (const ZQJson& element : json) {
    auto item = ZQPlayerPlayListItem::fromJson(element);
    if (!item) {
      result.unreadable = true;
      continue;
    }
    if (const ZQJson* name = presentValue(element, kCoverNameKey)) {
      if (!name->is_string()) {
        result.unreadable = true;
        continue;
      }
      const std::string text = name->get<std::string>();
      if (isCoverName(text)) item->setLocalCoverImageFile((coverFolder / text).string());
    }
    result.items.push_back(std::move(item));
  }
  return result;
}

ZQPlayerPlayListStore::ZQPlayerPlayListStore(Paths paths) : paths_(std::move(paths)) {}

void ZQPlayerPlayListStore::keepAside(const std::string& contents, const char* what) {
  zq::platform::detail::ReadResult read;
  read.status = ReadStatus::ok;
  read.contents = contents;
  if (auto kept = zq::platform::detail::setAside(paths_.listFile, read)) {
    ZQLog::log(3, kLogTag, std::string(what) + " did not read as a whole; kept it as " + kept->filename().string());
  } else {
    ZQLog::log(3, kLogTag, std::string(what) + " did not read as a whole and could not be kept aside");
  }
}

ZQPlayerPlayListStore::Parsed ZQPlayerPlayListStore::load(zq::platform::UserDefaults& settings,
                                                          const std::string& settingsKey,
                                                          const std::string& settingsAsidePrefix) {
  const int removed = zq::platform::detail::removeStaleTemporaries(paths_.listFile);
  std::error_code ec;
  std::vector<fs::path> coverTemps;
  for (const auto& entry : fs::directory_iterator(paths_.coverFolder, ec)) {
    const std::string name = entry.path().filename().string();
    const auto at = name.find(".tmp-");
    if (at != std::string::npos) coverTemps.push_back(entry.path().parent_path() / name.substr(0, at));
  }
  int removedCovers = 0;
  for (const auto& cover : coverTemps) removedCovers += zq::platform::detail::removeStaleTemporaries(cover);
  if (removed + removedCovers > 0) {
    ZQLog::log(2, kLogTag, "removed " + std::to_string(removed + removedCovers) + " temp file(s) of cut-off writes");
  }

  Parsed parsed;
  const auto read = zq::platform::detail::readWholeFile(paths_.listFile);
  const std::optional<zq::platform::DefaultsValue> held = settings.object(settingsKey);
  if (read.status == ReadStatus::ok) {
    parsed = parse(read.contents, paths_.coverFolder);
    if (parsed.unreadable) keepAside(read.contents, "the stored playlist");
  } else if (read.status == ReadStatus::unreadable) {
    ZQLog::log(3, kLogTag, "the stored playlist cannot be read: " + read.error);
    parsed.unreadable = true;
  } else if (held) {
    // Moved over once: the list file is written before the settings let go of it.
    const zq::platform::DefaultsBytes* bytes = held->get<zq::platform::DefaultsBytes>();
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    parsed = parse(text, paths_.coverFolder);
    if (parsed.unreadable) keepAside(text, "the playlist held by the settings");
    std::vector<ZQPlayerPlayListItem::Snapshot> snapshots;
    snapshots.reserve(parsed.items.size());
    for (const auto& item : parsed.items) snapshots.push_back(item->snapshot());
    if (!write(snapshots)) return parsed;  // the settings keep it until a write succeeds
    // The entries now refer to their cover files rather than holding the covers.
    for (std::size_t i = 0; i < parsed.items.size(); ++i) {
      if (!snapshots[i].localCoverImageData || snapshots[i].localCoverImageData->empty()) continue;
      const std::string name = coverNameFor(snapshots[i]);
      if (!name.empty()) parsed.items[i]->setLocalCoverImageFile((paths_.coverFolder / name).string());
    }
    ZQLog::log(2, kLogTag, "moved the playlist out of the settings: " + std::to_string(parsed.items.size()) + " entries");
  }
  if (held && read.status != ReadStatus::unreadable) settings.removeObject(settingsKey);
  // Copies earlier versions kept inside the settings move out to a file of their own as well.
  for (const auto& [key, value] : settings.persistentValues()) {
    if (key.rfind(settingsAsidePrefix, 0) != 0) continue;
    const zq::platform::DefaultsBytes* bytes = value.get<zq::platform::DefaultsBytes>();
    zq::platform::detail::ReadResult aside;
    aside.status = ReadStatus::ok;
    if (bytes) aside.contents.assign(bytes->begin(), bytes->end());
    if (zq::platform::detail::setAside(paths_.listFile, aside)) settings.removeObject(key);
  }
  if (!parsed.unreadable) removeUnreferencedCovers(parsed.items);
  return parsed;
}

void ZQPlayerPlayListStore::removeUnreferencedCovers(const ZQPlayerPlayListItems& items) {
  std::set<std::string> used;
  for (const auto& item : items) {
    const std::string file = item->localCoverImageFile();
    if (!file.empty()) used.insert(fs::path(file).filename().string());
  }
  std::error_code ec;
  std::vector<fs::path> unused;
  for (const auto& entry : fs::directory_iterator(paths_.coverFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (isCoverName(name) && !used.count(name)) unused.push_back(entry.path());
  }
  for (const auto& path : unused) fs::remove(path, ec);
}

std::string ZQPlayerPlayListStore::coverNameFor(const ZQPlayerPlayListItem::Snapshot& snapshot) {
  const auto& bytes = snapshot.localCoverImageData;
  if (!bytes || bytes->empty()) {
    // Kept as a file already: refer to it by its name.
    const std::string name = fs::path(snapshot.localCoverImageFile).filename().string();
    return isCoverName(name) ? name : std::string();
  }
  auto found = coverNames_.find(bytes.get());
  if (found != coverNames_.end() && found->second.bytes.lock() == bytes) return found->second.name;
  const std::string name = hashName(*bytes);
  const fs::path file = paths_.coverFolder / name;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    const std::string error =
        zq::platform::detail::writeFileAtomically(file, std::string(bytes->begin(), bytes->end()));
    if (!error.empty()) {
      ZQLog::log(3, kLogTag, "a cover could not be stored: " + error);
      return {};
    }
  }
  coverNames_[bytes.get()] = Named{bytes, name};
  return name;
}

bool ZQPlayerPlayListStore::write(const std::vector<ZQPlayerPlayListItem::Snapshot>& snapshots) {
  // Names of covers whose bytes are gone are forgotten, so the table follows the list.
  std::erase_if(coverNames_, [](const auto& entry) { return entry.second.bytes.expired(); });
  ZQJson array = ZQJson::array();
  for (const auto& snapshot : snapshots) {
    ZQJson json = ZQJson::object();
    json["fileURL"] = ZQPlayerPlayListItemList::urlText(snapshot.fileURL);
    json["fileName"] = snapshot.fileName;
    json["playbackTime"] = snapshot.playbackTime;
    json["duration"] = snapshot.duration;
    const std::string cover = coverNameFor(snapshot);
    if (!cover.empty()) json[kCoverNameKey] = cover;
    array.push_back(std::move(json));
  }
  // A name that is not valid UTF-8 is stored with replacement characters rather than blocking every write.
  const std::string text = array.dump(-1, ' ', false, ZQJson::error_handler_t::replace);
  const std::string error = zq::platform::detail::writeFileAtomically(paths_.listFile, text);
  if (!error.empty()) {
    ZQLog::log(3, kLogTag, "the playlist could not be stored: " + error);
    return false;
  }
  ++writes_;
  return true;
}
