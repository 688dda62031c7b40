#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListController.h"

#include <QFileInfo>
#include <algorithm>

#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/FileTypes/ZQSupportFileUtil.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

using zq::platform::DispatchQueue;

std::shared_ptr<ZQPlayerBTTaskListController> ZQPlayerBTTaskListController::make(
    const std::shared_ptr<ZQPlayerBoxManager>& boxManager, const std::shared_ptr<ZQPlayerUIManager>& UIManager) {
  std::shared_ptr<ZQPlayerBTTaskListController> self(new ZQPlayerBTTaskListController());
  self->boxManager_ = boxManager;
  self->UIManager_ = UIManager;
  self->listView_ = new ZQPlayerBTTaskListView();
  self->listView_->boxManager = boxManager;
  self->listView_->delegate = self.get();
  bool registered = false;
  if (boxManager) {
    ZQDelegateManager::notify<ZQPlayerRightSideContainerBoxInterface>(
        boxManager->id(), [&](ZQPlayerRightSideContainerBoxInterface& container) {
          container.registerContentView(self->listView_.data());
          registered = true;
        });
  }
  self->ownsListView_ = !registered;
  ZQDelegateManager::registerListener<ZQPlayerBTTaskEvent>(self, std::nullopt);
  return self;
}

ZQPlayerBTTaskListController::~ZQPlayerBTTaskListController() {
  if (timer_) timer_->stop();
  if (!listView_) return;
  listView_->delegate = nullptr;
  if (ownsListView_ && !listView_->parentWidget()) delete listView_.data();
}

std::string ZQPlayerBTTaskListController::torrentStreamURL(const std::string& btHash, std::int32_t fileIndex) {
  return "torrent://" + btHash + "/" + std::to_string(fileIndex);
}

std::pair<std::string, std::string> ZQPlayerBTTaskListController::hashAndIndex(const std::string& text) {
  const size_t at = text.rfind("//");
  const std::string rest = at == std::string::npos ? text : text.substr(at + 2);
  const size_t first = rest.find('/');
  const size_t last = rest.rfind('/');
  if (first == std::string::npos) return {rest, rest};
  return {rest.substr(0, first), rest.substr(last + 1)};
}

std::optional<std::int32_t> ZQPlayerBTTaskListController::indexNumber(const std::string& text) {
  if (text.empty() || text.size() > 11) return std::nullopt;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void ZQPlayerBTTaskListController::playTask(const ZQPlayerBTTaskItemPtr& task, std::int32_t fileIndex) {
  if (!task) return;
  const std::string stream = torrentStreamURL(task->btHash, fileIndex);
  currentPlayTorrentShortURLString_ = stream;
  // Only the first entry with the index is tried: finished (both sizes may be 0) and on disk.
  std::string text = stream;
  const auto entry = std::find_if(task->fileList.begin(), task->fileList.end(),
                                  [&](const ZQPlayerBTTaskFileInfoPtr& f) { return f && f->fileIndex == fileIndex; });
  if (entry != task->fileList.end() && (*entry)->downloadSize == (*entry)->fileSize) {
    const std::string path = task->saveURL.path().toStdString() + "/" + (*entry)->name;
    if (QFileInfo::exists(QString::fromStdString(path))) text = path;
  }
  currentPlayURLString_ = text;
  const QUrl folder = task->saveURL;
  std::weak_ptr<ZQPlayerBTTaskListController> weak = weak_from_this();
  ZQBookMark::startAccessing(folder, [weak, folder, text](bool) {
    DispatchQueue::main()->async([weak, folder, text] {
      auto self = weak.lock();
      if (!self) return;
      ZQLog::log(2, TAG, "onPlayTask startAccessingSecurityScope: " + folder.path().toStdString());
      if (ZQPlayerBTManager::isCreated()) {
        self->sendPlay(text);
        return;
      }
      ZQPlayerBTManager::ensureStarted();
      DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(kFirstPlayDelayMs), [weak, text] {
        if (auto later = weak.lock()) later->sendPlay(text);
      });
    });
  });
}

void ZQPlayerBTTaskListController::sendPlay(const std::string& text) {
  auto manager = boxManager_.lock();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      manager->id(), [&](ZQPlayerControlBoxInterface& control) { control.play(text, false); });
}

void ZQPlayerBTTaskListController::stopPlaybackIfFileGone() {
  if (!currentPlayTorrentShortURLString_) return;
  const auto [hash, indexText] = hashAndIndex(*currentPlayTorrentShortURLString_);
  const auto index = indexNumber(indexText);
  bool found = false;
  bool deselected = false;
  for (const auto& model : ZQPlayerBTTaskListManager::shared().downloadTaskViewModelList()) {
    const auto& task = model->taskInfo;
    if (!task || task->btHash != hash) continue;
    found = true;
    for (const auto& file : task->fileList) {
      if (file && index && *index == file->fileIndex && !file->isSelect) deselected = true;
    }
  }
  if (found && !deselected) return;
  auto manager = boxManager_.lock();
  if (!manager) return;
  // The engine box stops only while it still plays the marked text, and then clears both marks.
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(),
                                                        [&](ZQPlayerEngineBoxInterface& engine) { engine.stopIfPlaying(*this); });
}

void ZQPlayerBTTaskListController::playImmediatelyIfNeeded() {
  auto& store = ZQPlayerBTTaskListManager::shared();
  ZQPlayerBTTaskItemPtr task;
  for (const auto& t : store.taskList()) {
    if (t && t->playImmediately &&
        (t->sourceType == ZQPlayerBTTaskSourceType::torrent || t->sourceType == ZQPlayerBTTaskSourceType::magnet)) {
      task = t;
      break;
    }
  }
  if (!task) return;
  // The largest video file (the first of equal ones); only sizes above 0 count; else index 0.
  std::int32_t index = 0;
  std::int64_t largest = 0;
  for (const auto& file : task->fileList) {
    if (!file || file->fileSize <= largest) continue;
    if (!ZQSupportFileUtil::matches(file->name, ZQSupportFileUtil::videoExtensions())) continue;
    largest = file->fileSize;
    index = file->fileIndex;
  }
  playTask(task, index);
  task->playImmediately = false;
  store.saveAsync();
  for (const auto& model : store.downloadTaskViewModelList()) {
    model->playIndex = model->taskInfo == task ? std::optional<std::int32_t>(index) : std::optional<std::int32_t>(-1);
  }
  if (listView_) listView_->tableView()->reloadData();
}

void ZQPlayerBTTaskListController::onTimerTick() { queryState(); }

void ZQPlayerBTTaskListController::queryState() {
  auto manager = ZQPlayerBTManager::shared();
  for (const auto& task : ZQPlayerBTTaskListManager::shared().taskList()) {
    if (!task) continue;
    if (auto quillet = manager->quillet()) quillet->queryTorrentState(task->btHash);
    ZQLog::log(2, "[BT-State] query state: ", task->btHash);
  }
}

void ZQPlayerBTTaskListController::onAlert(std::int32_t, const std::shared_ptr<Corvex::BTAlertObject>&) {
  if (listView_) listView_->tableView()->reloadData();
}

std::optional<std::string> ZQPlayerBTTaskListController::torrentFileName(const QUrl& torrentURL) {
  const std::string text = torrentURL.toString(QUrl::FullyEncoded).toStdString();
  if (text.rfind("torrent", 0) != 0) return std::nullopt;
  const auto [hash, indexText] = hashAndIndex(text);
  const auto index = indexNumber(indexText);
  if (!index) return std::nullopt;
  for (const auto& model : ZQPlayerBTTaskListManager::shared().downloadTaskViewModelList()) {
    const auto& task = model->taskInfo;
    if (!task || task->btHash != hash) continue;
    for (const auto& file : task->fileList) {
      if (file && file->fileIndex == *index) return file->name;
    }
  }
  return std::nullopt;
}

void ZQPlayerBTTaskListController::clearPlayMarks() {
  for (const auto& model : ZQPlayerBTTaskListManager::shared().downloadTaskViewModelList()) model->playIndex = -1;
  if (listView_) listView_->tableView()->reloadData();
}

void ZQPlayerBTTaskListController::startTimer() {
  if (timer_) return;
  ZQLog::log(2, TAG, "start query state timer");
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(kStateIntervalMs);
  std::weak_ptr<ZQPlayerBTTaskListController> weak = weak_from_this();
  QObject::connect(timer_.get(), &QTimer::timeout, [weak] {
    if (auto self = weak.lock()) self->onTimerTick();
  });
  timer_->start();
}
