#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Business/Player/Boxes/BT/ZQPlayerBTFileRemoval.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTSaveFolder.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskEvent.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Device/DeviceId.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Resources/LocalizedStrings.h"

using Corvex::BTTorrentInfo;
using zq::platform::DispatchQueue;

namespace {

constexpr const char* kParseFailed = "boxes.bt.download.list.parse.failed";  // 解析失败
constexpr const char* kRepeatAdd = "boxes.bt.download.list.repeat.add";      // 该磁力链已在自动解析队列，无需重复添加

void btLog(const std::string& message) { ZQLog::log(2, ZQPlayerBTManager::TAG, message); }
std::string orNil(const std::optional<std::string>& text) { return text ? *text : "nil"; }

bool& createdFlag() {
  static bool created = false;
  return created;
}

std::string savePathOf(const ZQPlayerBTTaskItemPtr& task) { return task->saveURL.toLocalFile().toStdString(); }

}  // namespace

struct ZQPlayerBTManager::AlertForwarder : Corvex::BTAlertDelegator {
  std::weak_ptr<ZQPlayerBTManager> manager;
  void onAlert(std::int32_t type, std::shared_ptr<Corvex::BTAlertObject> alert) override {
    postAlert(manager, type, std::move(alert));
  }
};

std::string ZQPlayerBTManager::magnetKey(const std::string& magnet) {
  // The whole link: its trackers find peers where no DHT answers, its name shows until the metadata comes.
  return QString::fromStdString(magnet).trimmed().toStdString();
}

std::optional<QUrl> ZQPlayerBTManager::magnetURL(const std::string& key) {
  if (key.empty()) return std::nullopt;
  // Tracker addresses in a link are often left unencoded.
  QUrl url(QString::fromStdString(key), QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}

ZQPlayerBTManager::Options ZQPlayerBTManager::defaultOptions() {
  Options options;
  options.resumePath = ZQFileManager::documentsSubdirectory("resumeFiles");
  // The application's own hash of the machine id; the raw id and no hardware serial leave here.
  const std::string device = zq::platform::deviceIdentifier();
  options.deviceId = "mac_" + (device.empty() ? std::string("uuid") : device);
  // Program tests run in a network of their own without trackers: there they name the peers
  // ("host:port,...") that every torrent dials, over TCP only, and nothing else is looked for.
  if (const char* peers = std::getenv("ZQ_BT_TEST_PEERS"); peers && *peers) {
    std::stringstream list(peers);
    for (std::string peer; std::getline(list, peer, ',');)
      if (!peer.empty()) options.settings.staticPeers.push_back(peer);
    auto& s = options.settings;
    s.enableDht = s.enableLsd = s.enableUpnp = s.enableNatpmp = s.enableUtp = false;
    s.allowLocalPeers = true;
    // A few peers only: one that let go is dialled again soon, not after a minute.
    s.minReconnectSeconds = 1;
    btLog("test peers: " + std::string(peers));
  }
  return options;
}

std::shared_ptr<ZQPlayerBTManager> ZQPlayerBTManager::shared() {
  static std::shared_ptr<ZQPlayerBTManager> instance = make(ZQPlayerBTTaskListManager::shared(), defaultOptions());
  return instance;
}

bool ZQPlayerBTManager::isCreated() { return createdFlag(); }

std::function<void(std::shared_ptr<Corvex::AppleQuillet>)>& ZQPlayerBTManager::quilletCreatedHandler() {
  static std::function<void(std::shared_ptr<Corvex::AppleQuillet>)> handler;
  return handler;
}

void ZQPlayerBTManager::ensureStarted() { shared(); }

std::shared_ptr<ZQPlayerBTManager> ZQPlayerBTManager::make(ZQPlayerBTTaskListManager& store, Options options) {
  std::shared_ptr<ZQPlayerBTManager> manager(new ZQPlayerBTManager(store, std::move(options)));
  manager->create();
  return manager;
}

ZQPlayerBTManager::ZQPlayerBTManager(ZQPlayerBTTaskListManager& store, Options options)
    : store_(store), options_(std::move(options)) {
  alertPresenter = [](const std::string& key, ZQAlertStyle style) {
    ZQAlert::show(std::nullopt, QString::fromStdString(zq::platform::localizedString(key, key)), style);
  };
}

ZQPlayerBTManager::~ZQPlayerBTManager() {
  if (quillet_) quillet_->stop();
}

void ZQPlayerBTManager::create() {
  quillet_ = std::make_shared<Corvex::AppleQuillet>();
  createdFlag() = true;
  if (auto& handler = quilletCreatedHandler()) handler(quillet_);
  btLog("create");
  quillet_->setSettings(options_.settings);
  quillet_->setResumePath(options_.resumePath);
  std::fprintf(stderr, "[BT] set did: %s\n", options_.deviceId.c_str());
  quillet_->setDid(options_.deviceId, 1);
  btLog("set resume path: " + options_.resumePath);
  forwarder_ = std::make_shared<AlertForwarder>();
  forwarder_->manager = weak_from_this();
  quillet_->setDelegator(forwarder_);
  start();
}

void ZQPlayerBTManager::start() {
  const bool started = quillet_->start();
  btLog(std::string("start: ") + (started ? "1" : "0"));
  // Stored tasks go back to the engine once, as soon as both the engine and the list are there.
  std::weak_ptr<ZQPlayerBTManager> weak = weak_from_this();
  store_.whenLoaded([weak] {
    auto self = weak.lock();
    if (!self || self->resumed_) return;
    self->resumed_ = true;
    for (const auto& task : self->store_.taskList()) self->resumeTask(task);
  });
}

void ZQPlayerBTManager::resumeTask(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return;
  const std::string savePath = savePathOf(task);
  if (task->sourceType == ZQPlayerBTTaskSourceType::magnet || task->sourceType == ZQPlayerBTTaskSourceType::seeking_magnet) {
    ZQBookMark::startAccessing(task->saveURL);
    const std::string source = task->sourceURL.toString(QUrl::FullyEncoded).toStdString();
    const auto hash = quillet_->addMagnetUri(source, savePath);
    btLog("resume magnet: " + task->btHash + ", " + source + ", " + orNil(hash) + ", " + savePath);
  } else {
    ZQBookMark::startAccessing(task->sourceURL);
    ZQBookMark::startAccessing(task->saveURL);
    const std::string source = task->sourceURL.toLocalFile().toStdString();
    const auto hash = quillet_->addTorrent(source, savePath);
    btLog("resume torrent: " + task->btHash + ", " + source + ", " + orNil(hash) + ", " + savePath);
  }
}

void ZQPlayerBTManager::setTask(const ZQPlayerBTTaskItemPtr& task, bool paused) {
  if (!task) return;
  btLog("pause task: " + task->btHash + "-" + (paused ? "1" : "0"));
  if (paused) {
    quillet_->pause(task->btHash);
  } else {
    quillet_->resume(task->btHash);
  }
}

ZQPlayerBTTaskItemPtr ZQPlayerBTManager::setFileDownloadTypes(const BTTorrentInfo& info, const std::string& savePath,
                                                              const std::vector<std::int32_t>& selectedIndexes) {
  auto selected = [&](std::int32_t index) {
    return std::find(selectedIndexes.begin(), selectedIndexes.end(), index) != selectedIndexes.end();
  };
  std::vector<Corvex::BTFileDownloadType> types;
  auto collect = [&](std::int32_t index, bool on) {
    Corvex::BTFileDownloadType type;
    type.setFileindex(index);
    type.setDownloadtype(on ? 4 : 0);
    types.push_back(type);
  };
  ZQPlayerBTTaskItemPtr task = store_.task(info.btHash);
  if (task && task->sourceType != ZQPlayerBTTaskSourceType::seeking_magnet) {
    for (const auto& file : task->fileList) {
      file->isSelect = selected(file->fileIndex);
      collect(file->fileIndex, file->isSelect);
    }
  } else {
    task = std::make_shared<ZQPlayerBTTaskItem>();
    task->name = info.name;
    task->btHash = info.btHash;
    task->saveURL = QUrl::fromLocalFile(QString::fromStdString(savePath));
    for (const auto& source : info.files) {
      auto file = std::make_shared<ZQPlayerBTTaskFileInfo>();
      file->name = source->fileName;
      file->fileIndex = source->fileIndex;
      file->fileSize = source->fileSize;
      file->downloadSize = 0;
      file->isSelect = selected(source->fileIndex);
      collect(file->fileIndex, file->isSelect);
      task->fileList.push_back(file);
    }
  }
  quillet_->setFiledownloadType(info.btHash, types);
  return task;
}

void ZQPlayerBTManager::downloadTorrent(const std::string& torrentPath, const std::string& savePath,
                                        const std::vector<std::int32_t>& selectedIndexes, bool downloadNow) {
  btLog("prepare parse torrent: " + torrentPath);
  ZQPlayerBTSaveFolder::ensureExists(savePath);
  const auto hash = quillet_->addTorrent(torrentPath, savePath);
  if (!hash) return;
  btLog("parse torrent: " + torrentPath + ", " + *hash);
  const auto info = quillet_->getTorrentInfo(torrentPath);
  if (!info) {
    btLog("get torrent info fail for torrent: " + torrentPath + ", " + *hash);
    showAlert(kParseFailed, ZQAlertStyle::critical);
    dropOrphan(*hash);
    return;
  }
  btLog("download torrent: " + torrentPath + ", " + *hash);
  auto task = setFileDownloadTypes(*info, savePath, selectedIndexes);
  task->sourceURL = QUrl::fromLocalFile(QString::fromStdString(torrentPath));
  task->sourceType = ZQPlayerBTTaskSourceType::torrent;
  setTask(task, !downloadNow);
  store_.addTask(task, false);
}

bool ZQPlayerBTManager::changeTorrentTaskSelection(const ZQPlayerBTTaskItemPtr& task,
                                                   const std::vector<std::int32_t>& selectedIndexes, bool downloadNow) {
  if (!task) return false;
  const std::string savePath = savePathOf(task);
  auto info = quillet_->getTorrentInfo(task->btHash);
  if (!info) {
    // Not in the session: its file, or the engine's resume data of that file, brings it back.
    ZQBookMark::startAccessing(task->sourceURL);
    ZQBookMark::startAccessing(task->saveURL);
    const auto hash = quillet_->addTorrent(task->sourceURL.toLocalFile().toStdString(), savePath);
    if (hash && *hash != task->btHash) dropOrphan(*hash);
    if (hash && *hash == task->btHash) info = quillet_->getTorrentInfo(task->btHash);
  }
  if (!info) {
    btLog("change selection, hash not found: " + task->btHash);
    showAlert(kParseFailed, ZQAlertStyle::critical);
    return false;
  }
  btLog("change selection: " + task->btHash);
  auto updated = setFileDownloadTypes(*info, savePath, selectedIndexes);
  // The task may have gone from the list while its dialog was open: it comes back whole.
  updated->sourceURL = task->sourceURL;
  updated->sourceType = task->sourceType;
  setTask(updated, !downloadNow);
  store_.addTask(updated, false);
  return true;
}

void ZQPlayerBTManager::downloadMagnet(const std::string& magnet, const std::string& savePath,
                                       const std::vector<std::int32_t>& selectedIndexes, bool downloadNow,
                                       bool moveToFront, bool playImmediately) {
  ZQPlayerBTSaveFolder::ensureExists(savePath);
  const std::string key = magnetKey(magnet);
  const auto hash = quillet_->addMagnetUri(key, savePath);
  if (!hash) return;
  const auto url = magnetURL(key);
  if (!url) {
    btLog("magnetUri is not valid: " + key + ", " + *hash);
    dropOrphan(*hash);
    return;
  }
  const auto info = quillet_->getTorrentInfo(*hash);
  if (!info) {
    btLog("get torrent info fail for magnetUri 1: " + key + ", " + *hash);
    showAlert(kParseFailed, ZQAlertStyle::critical);
    return;
  }
  btLog("download magnet: " + key + ", " + *hash);
  auto task = setFileDownloadTypes(*info, savePath, selectedIndexes);
  task->sourceURL = *url;
  task->sourceType = ZQPlayerBTTaskSourceType::magnet;
  task->playImmediately = playImmediately;
  setTask(task, !downloadNow);
  store_.addTask(task, moveToFront);
}

void ZQPlayerBTManager::parseMagnet(const std::string& magnet, const std::string& savePath,
                                    std::function<void(std::shared_ptr<BTTorrentInfo>)> completion,
                                    std::function<void(const std::string& hash)> failure) {
  ZQPlayerBTSaveFolder::ensureExists(savePath);
  const std::string key = magnetKey(magnet);
  const auto hash = quillet_->addMagnetUri(key, savePath);
  if (!hash) {
    if (completion) completion(nullptr);
    return;
  }
  btLog("parse magnetUri: " + key + ", " + *hash);
  if (hash->empty()) {
    btLog("parse magnetUri fail via btHashEmpty: " + key + ", " + *hash);
    showAlert(kParseFailed, ZQAlertStyle::critical);
    if (completion) completion(nullptr);
    return;
  }
  if (const auto task = store_.task(*hash); task && task->sourceType == ZQPlayerBTTaskSourceType::seeking_magnet) {
    btLog("seeking magnet task exist: " + key + ", " + *hash);
    showAlert(kRepeatAdd, ZQAlertStyle::informational);
    if (completion) completion(nullptr);
    return;
  }
  if (auto info = quillet_->getTorrentInfo(*hash)) {
    btLog("parse magnetUri succ 1: " + key + ", " + *hash);
    if (completion) completion(info);
    return;
  }
  const std::uint64_t id = nextWaiterId_++;
  std::weak_ptr<ZQPlayerBTManager> weak = weak_from_this();
  const std::string h = *hash;
  metadataReceivedBlockMap_[h].push_back({id, [weak, key, h, completion, failure](bool received) {
                                            auto self = weak.lock();
                                            if (received) {
                                              btLog("parse magnetUri succ 2: " + key + ", " + h);
                                              if (completion) completion(self ? self->quillet_->getTorrentInfo(h) : nullptr);
                                            } else {
                                              btLog("parse magnetUri fail: " + key + ", " + h);
                                              if (failure) failure(h);
                                            }
                                          }});
  DispatchQueue::main()->asyncAfter(options_.metadataTimeout, [weak, key, h, id] {
    btLog("parse magnetUri timeout: " + key + ", " + h);
    auto self = weak.lock();
    if (!self) return;
    auto entry = self->metadataReceivedBlockMap_.find(h);
    if (entry == self->metadataReceivedBlockMap_.end()) return;
    auto& waiters = entry->second;
    auto it = std::find_if(waiters.begin(), waiters.end(), [id](const Waiter& w) { return w.id == id; });
    if (it == waiters.end()) return;  // already answered
    auto continuation = std::move(it->continuation);
    waiters.erase(it);
    if (waiters.empty()) self->metadataReceivedBlockMap_.erase(entry);
    continuation(false);
  });
}

void ZQPlayerBTManager::runWaiters(const std::string& hash, bool received) {
  auto entry = metadataReceivedBlockMap_.find(hash);
  if (entry == metadataReceivedBlockMap_.end()) return;
  std::vector<Waiter> waiters = std::move(entry->second);
  metadataReceivedBlockMap_.erase(entry);
  for (auto& waiter : waiters) waiter.continuation(received);
}

std::vector<std::int32_t> ZQPlayerBTManager::videoSelection(const std::string& hash) {
  std::vector<std::int32_t> selection;
  const auto info = quillet_->getTorrentInfo(hash);
  if (!info) return selection;
  for (const auto& file : info->files) {
    if (ZQSupportFileUtil::matches(file->fileName, ZQSupportFileUtil::videoExtensions())) selection.push_back(file->fileIndex);
  }
  // Without a video file every file is fetched, as the queue's question promised.
  if (selection.empty()) {
    for (const auto& file : info->files) selection.push_back(file->fileIndex);
  }
  return selection;
}

void ZQPlayerBTManager::addSeekingMagnetTask(const std::string& hash, const std::string& magnet,
                                             const std::string& savePath,
                                             const std::optional<std::vector<std::int32_t>>& selectedIndexes,
                                             bool downloadNow, bool playImmediately) {
  btLog("begin addSeekingMagnetTask task: " + hash + ", " + magnet);
  const std::string key = magnetKey(magnet);
  if (hash.empty()) {
    btLog("addSeekingMagnetTask fail via btHashEmpty: " + hash + ", " + magnet);
    showAlert(kParseFailed, ZQAlertStyle::critical);
    return;
  }
  if (quillet_->getTorrentInfo(hash)) {
    const auto selection = selectedIndexes && !selectedIndexes->empty() ? *selectedIndexes : videoSelection(hash);
    btLog("download seeking magnet task: " + hash + ", " + key);
    downloadMagnet(key, savePath, selection, downloadNow, true, playImmediately);
    return;
  }
  const auto url = magnetURL(key);
  if (!url) return;
  ZQPlayerBTSaveFolder::ensureExists(savePath);
  btLog("add seeking magnet task: " + hash + ", " + key);
  auto task = std::make_shared<ZQPlayerBTTaskItem>();
  task->btHash = hash;
  task->sourceURL = *url;
  task->saveURL = QUrl::fromLocalFile(QString::fromStdString(savePath));
  task->sourceType = ZQPlayerBTTaskSourceType::seeking_magnet;
  task->playImmediately = playImmediately;
  store_.addTask(task, false);
}

void ZQPlayerBTManager::transferSeekingMagnetTask(const std::string& hash) {
  btLog("transfer download seeking magnet task: " + hash);
  const auto task = store_.task(hash);
  if (!task || task->sourceType != ZQPlayerBTTaskSourceType::seeking_magnet) return;
  btLog("download seeking magnet task: " + hash);
  downloadMagnet(task->sourceURL.toString(QUrl::FullyEncoded).toStdString(), savePathOf(task), videoSelection(hash), true,
                 true, task->playImmediately);
}

void ZQPlayerBTManager::cancelMagnet(const std::string& hash, const std::shared_ptr<BTTorrentInfo>& info,
                                     const std::string& savePath) {
  if (store_.task(hash)) {
    btLog("cancel magnet fail via exists: " + hash);
    return;
  }
  // Only files the engine may have written are candidates; a magnet that was only parsed
  // wanted nothing, so none of the names is touched.
  std::vector<std::string> names;
  if (info) {
    const auto touched = quillet_->touchedFileIndexes(hash);
    for (const auto& file : info->files) {
      if (std::find(touched.begin(), touched.end(), file->fileIndex) != touched.end()) names.push_back(file->fileName);
    }
  }
  quillet_->delTorrent(hash, true);
  if (info && Corvex::AppleQuillet::isSafeRelativePath(info->name) && !names.empty()) {
    const QUrl saveURL = QUrl::fromLocalFile(QString::fromStdString(savePath));
    ZQBookMark::startAccessing(saveURL);
    if (ZQPlayerBTFileRemoval::removeFiles(savePath, names) > 0) {
      btLog("cancel magnet and delete file: " + hash + ", " + savePath + "/" + info->name);
    }
  }
  btLog("cancel magnet: " + hash);
}

void ZQPlayerBTManager::deleteTask(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return;
  quillet_->delTorrent(task->btHash, true);
  store_.removeTasks({task});
  // A name that would leave the save folder marks a record that cannot be trusted: no file goes.
  if (Corvex::AppleQuillet::isSafeRelativePath(task->name)) {
    ZQBookMark::startAccessing(task->saveURL);
    std::vector<std::string> names;
    for (const auto& file : task->fileList) names.push_back(file->name);
    const std::string savePath = savePathOf(task);
    if (ZQPlayerBTFileRemoval::removeFiles(savePath, names) > 0) {
      btLog("delete task and file: " + task->btHash + ", " + savePath + "/" + task->name);
    }
  }
  btLog("delete task: " + task->btHash);
}

std::shared_ptr<BTTorrentInfo> ZQPlayerBTManager::torrentInfo(const std::string& hashOrPath) {
  auto info = quillet_->getTorrentInfo(hashOrPath);
  btLog("get torrent info: " + (info ? info->btHash : std::string("nil")) + ", " + hashOrPath);
  return info;
}

void ZQPlayerBTManager::onAlert(std::int32_t type, std::shared_ptr<Corvex::BTAlertObject> alert) {
  postAlert(weak_from_this(), type, std::move(alert));
}

void ZQPlayerBTManager::postAlert(const std::weak_ptr<ZQPlayerBTManager>& weak, std::int32_t type,
                                  std::shared_ptr<Corvex::BTAlertObject> alert) {
  // The records, the list and the waiters belong to the main thread; the queue keeps the order.
  DispatchQueue::main()->async([weak, type, alert = std::move(alert)] {
    if (auto self = weak.lock()) self->handleAlert(type, alert);
  });
}

void ZQPlayerBTManager::handleAlert(std::int32_t type, const std::shared_ptr<Corvex::BTAlertObject>& alert) {
  if (auto base = std::dynamic_pointer_cast<Corvex::BTTorrentAlert>(alert)) {
    ZQLog::log(2, "[BT-State] onAlert - base", std::to_string(type));
    if (type == Corvex::kBTAlertMetadataReceived) {
      btLog("magnet task alert_MetadataReceived: " + base->btHash);
      runWaiters(base->btHash, true);
      transferSeekingMagnetTask(base->btHash);
    } else if (type == Corvex::kBTAlertMetadataFailed) {
      btLog("magnet task alert_MetadataFailed: " + base->btHash);
      runWaiters(base->btHash, false);
    }
  } else {
    ZQLog::log(2, "[BT-State] onAlert - base", std::to_string(type));
  }
  if (auto state = std::dynamic_pointer_cast<Corvex::BTTorrentStateAlert>(alert); state && type == Corvex::kBTAlertTorrentState) {
    ZQLog::log(2, "[BT-State] onAlert - state", std::to_string(state->state));
    if (const auto task = store_.task(state->btHash)) {
      task->totalSize = state->totalWantedSize;
      task->downloadSpeed = state->downloadSpeed;
      task->accDownloadSpeed = state->accDownloadSpeed;
      task->downloadState = ZQPlayerBTTaskDownloadState::downloading;
      if ((state->state == 3 || state->state == 4) && state->paused) task->downloadState = ZQPlayerBTTaskDownloadState::pause;
      if (state->state == -1) task->downloadState = ZQPlayerBTTaskDownloadState::error;
      if (state->state == 5) task->downloadState = ZQPlayerBTTaskDownloadState::complete;
      std::int64_t sum = 0;
      const auto& each = state->eachFileDownloaded;
      for (const auto& file : task->fileList) {
        if (file->fileIndex < 0 || static_cast<size_t>(file->fileIndex) >= each.size()) continue;
        if (file->isSelect) {
          file->downloadSize = each[static_cast<size_t>(file->fileIndex)];
          sum += file->downloadSize;
        }
      }
      task->downloadSize = sum;
      std::ostringstream line;
      const std::string source = task->sourceURL.path().toStdString();
      line << "onAlert - 1001: " << source.substr(source.find_last_of('/') + 1) << "\nstate:" << state->state
           << "\ntotalWantedSize:" << state->totalWantedSize << "\ntotalWantedDown:" << state->totalWantedDown
           << "\ntotalUploadSize:" << state->totalUploadSize << "\ndownloadSpeed:" << state->downloadSpeed
           << "\nuploadSpeed:" << state->uploadSpeed << "\npaused:" << (state->paused ? 1 : 0)
           << "\npayloadDown:" << state->payloadDown << "\naccPayloadDown:" << state->accPayloadDown
           << "\naccDownloadSpeed:" << state->accDownloadSpeed << "\neachFileDownloaded:";
      for (size_t i = 0; i < each.size(); ++i) line << (i ? "," : "") << each[i];
      ZQLog::log(0, "[BT-State]", line.str());
    }
    store_.saveAsync();
  }
  ZQDelegateManager::notify<ZQPlayerBTTaskEvent>([&](ZQPlayerBTTaskEvent& listener) { listener.onAlert(type, alert); });
}

void ZQPlayerBTManager::showAlert(const std::string& key, ZQAlertStyle style) {
  if (alertPresenter) alertPresenter(key, style);
}

void ZQPlayerBTManager::dropOrphan(const std::string& hash) {
  if (hash.empty() || store_.task(hash)) return;
  quillet_->delTorrent(hash, true);
}
