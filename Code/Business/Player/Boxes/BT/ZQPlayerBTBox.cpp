#include "Business/Player/Boxes/BT/ZQPlayerBTBox.h"

#include "Business/Player/Boxes/BT/ZQPlayerBTManager.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTSaveFolder.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerBTBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/UIKit/Dialog/ZQDialog.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

QString text(const std::string& key) { return QString::fromStdString(zq::platform::localizedString(key, key)); }

}  // namespace

ZQPlayerBTBox::AlertPresenter& ZQPlayerBTBox::alertPresenter() {
  static AlertPresenter presenter = [](const std::string& key) {
    ZQAlert::show(std::nullopt, text(key), ZQAlertStyle::critical);
  };
  return presenter;
}

ZQPlayerBTBox::DialogPresenter& ZQPlayerBTBox::dialogPresenter() {
  static DialogPresenter presenter = [](const DialogTexts& t, std::function<void()> onCancel, std::function<void()> onConfirm) {
    ZQDialog::show(text(t.title), text(t.message), text(t.detail), text(t.cancel), text(t.confirm), std::move(onCancel),
                   std::move(onConfirm));
  };
  return presenter;
}

void ZQPlayerBTBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  // Downloads have a folder from the first start: the desktop's download folder until one is chosen.
  ZQPlayerBTSaveFolder::registerDefault();
  if (boxManager()) {
    registerRole<ZQPlayerBTBoxInterface>();
    registerRole<ZQPlayerEngineBoxEvent>();
  }
  auto self = std::dynamic_pointer_cast<ZQPlayerAppEvent>(shared_from_this());
  ZQDelegateManager::registerListener<ZQPlayerAppEvent>(self, std::nullopt);
}

std::optional<std::string> ZQPlayerBTBox::storedSavePath() { return ZQPreference::defaults().stringForKey(kSavePathKey); }

void ZQPlayerBTBox::boxLoadView() {
  listController_ = ZQPlayerBTTaskListController::make(boxManager(), UIManager());
  std::weak_ptr<ZQPlayerBaseBox> box = weak_from_this();
  bufferingNotice_ = std::make_unique<ZQPlayerBTBufferingNotice>(
      [box]() -> QWidget* {
        const auto self = box.lock();
        const auto ui = self ? self->UIManager() : nullptr;
        return ui ? ui->videoLoadingLayout.data() : nullptr;
      },
      [box] {
        QUrl url;
        if (const auto self = box.lock())
          self->eachOf<ZQPlayerEngineBoxInterface>([&url](ZQPlayerEngineBoxInterface& engine) { url = engine.mediaURL(); });
        return url;
      },
      [](const std::string& hash, int32_t index) -> std::optional<int> {
        if (!ZQPlayerBTManager::isCreated()) return std::nullopt;
        const auto quillet = ZQPlayerBTManager::shared()->quillet();
        return quillet ? quillet->streamWaitPercent(hash, index) : std::nullopt;
      });
  auto& store = ZQPlayerBTTaskListManager::shared();
  store.loadAsync([] {});
  // Only the box loaded last reacts to list changes.
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  store.taskListChangedCallback = [weak] {
    if (auto self = std::static_pointer_cast<ZQPlayerBTBox>(weak.lock())) self->startStateTimer();
  };
}

void ZQPlayerBTBox::boxDidLoad() {
  if (!ZQPlayerBTManager::isCreated()) {
    std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
    ZQPlayerBTManager::quilletCreatedHandler() = [weak](std::shared_ptr<Corvex::AppleQuillet> quillet) {
      if (auto self = std::static_pointer_cast<ZQPlayerBTBox>(weak.lock())) self->handQuilletToEngine(quillet);
    };
    return;
  }
  giveQuillet(ZQPlayerBTManager::shared()->quillet(), "set quillet to engine not first time");
}

void ZQPlayerBTBox::handQuilletToEngine(const std::shared_ptr<Corvex::AppleQuillet>& quillet) {
  if (!boxManager()) return;
  giveQuillet(quillet, "set quillet to engine");
}

void ZQPlayerBTBox::giveQuillet(const std::shared_ptr<Corvex::AppleQuillet>& quillet, const std::string& line) {
  // The engine box makes its engine object when it has none, then keeps the session object.
  eachOf<ZQPlayerEngineBoxInterface>([&](ZQPlayerEngineBoxInterface& engine) {
    ZQLog::log(2, kLogTag, line);
    engine.setQuillet(quillet);
  });
}

void ZQPlayerBTBox::boxWillAppTerminate() {
  if (!ZQPlayerBTManager::isCreated()) return;
  if (auto quillet = ZQPlayerBTManager::shared()->quillet()) quillet->stop();
  ZQLog::log(2, kLogTag, "stop");
}

bool ZQPlayerBTBox::isDownloadListEmpty() { return ZQPlayerBTTaskListManager::shared().taskList().empty(); }

void ZQPlayerBTBox::startStateTimer() {
  const bool empty = ZQPlayerBTTaskListManager::shared().taskList().empty();
  eachOf<ZQPlayerBTBoxEvent>([empty](ZQPlayerBTBoxEvent& listener) { listener.onDownloadListChangeWithIsEmpty(empty); });
  if (!listController_) return;
  listController_->stopPlaybackIfFileGone();
  listController_->playImmediatelyIfNeeded();
  for (const auto& task : ZQPlayerBTTaskListManager::shared().taskList()) {
    if (!task || task->downloadState == ZQPlayerBTTaskDownloadState::complete) continue;
    ZQPlayerBTManager::ensureStarted();
    listController_->startTimer();
    break;
  }
}

void ZQPlayerBTBox::open(const std::string& pathOrMagnet) {
  if (auto it = windowControllerMap_.find(pathOrMagnet); it != windowControllerMap_.end()) {
    it->second->showWindow();
    return;
  }
  if (pathOrMagnet.rfind("magnet", 0) == 0) {
    std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
    showMagnetDownloadWindow(pathOrMagnet, [weak, pathOrMagnet](const std::vector<std::int32_t>& indexes) {
      if (auto self = std::static_pointer_cast<ZQPlayerBTBox>(weak.lock()))
        self->startMagnetParse(pathOrMagnet, storedSavePath(), indexes);
    });
    return;
  }
  auto info = ZQPlayerBTManager::shared()->torrentInfo(pathOrMagnet);
  if (!info) {
    alertPresenter()("boxes.bt.download.list.parse.failed");  // 解析失败
    return;
  }
  if (auto window = openDownloadWindow(pathOrMagnet, true)) window->configure(info, pathOrMagnet, nullptr);
}

std::shared_ptr<ZQPlayerBTDownloadWindowController> ZQPlayerBTBox::openDownloadWindow(const std::string& key, bool keep) {
  auto& factory = ZQPlayerBTDownloadWindowController::factory();
  auto window = factory ? factory() : nullptr;
  if (!window) {
    ZQLog::log(2, kLogTag, "no download window");
    windowControllerMap_.erase(key);
    return nullptr;
  }
  window->showWindow();
  std::weak_ptr<ZQPlayerBaseBox> weakBox = weak_from_this();
  std::weak_ptr<ZQPlayerBTDownloadWindowController> weakWindow = window;
  window->willClose = [weakBox, weakWindow, key] {
    auto self = std::static_pointer_cast<ZQPlayerBTBox>(weakBox.lock());
    auto closing = weakWindow.lock();
    if (!self || !closing) return;
    auto it = self->windowControllerMap_.find(key);
    if (it != self->windowControllerMap_.end() && it->second == closing) self->windowControllerMap_.erase(it);
  };
  if (keep) windowControllerMap_[key] = window;
  window->delegate = std::dynamic_pointer_cast<ZQPlayerBTDownloadViewControllerDelegate>(shared_from_this());
  return window;
}

void ZQPlayerBTBox::showDownloadWindow(const ZQPlayerBTTaskItemPtr& task) {
  if (!task) return;
  if (auto it = windowControllerMap_.find(task->btHash); it != windowControllerMap_.end()) {
    it->second->showWindow();
    return;
  }
  if (auto window = openDownloadWindow(task->btHash, true)) window->configure(nullptr, std::nullopt, task);
}

void ZQPlayerBTBox::showMagnetDownloadWindow(const std::string& magnet,
                                             std::function<void(const std::vector<std::int32_t>&)> completion) {
  const auto folder = storedSavePath();
  if (folder && !folder->empty()) {
    if (completion) completion({});
    return;
  }
  // Not kept in the map: a second request opens a second folder choice.
  auto window = openDownloadWindow(magnet, false);
  if (!window) return;
  // The dialog stores the chosen folder under the save key before it calls back.
  window->showSelectPathStyle(magnet);
  window->onDownloadMagnetCallback = [completion](const std::vector<std::int32_t>& indexes, bool, const std::string&) {
    if (completion) completion(indexes);
  };
}

void ZQPlayerBTBox::startMagnetParse(const std::string& magnet, const std::optional<std::string>& savePath,
                                     const std::vector<std::int32_t>& selectedIndexes) {
  if (!savePath) return;
  if (auto it = windowControllerMap_.find(magnet); it != windowControllerMap_.end()) {
    it->second->showWindow();
    return;
  }
  eachOf<ZQPlayerBTBoxEvent>([](ZQPlayerBTBoxEvent& listener) { listener.onMagnetParseStart(); });
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  const std::string folder = *savePath;
  ZQPlayerBTManager::shared()->parseMagnet(
      magnet, folder,
      [weak, magnet, folder](std::shared_ptr<Corvex::BTTorrentInfo> info) {
        if (auto self = std::static_pointer_cast<ZQPlayerBTBox>(weak.lock())) self->onMagnetParseSuccess(info, magnet, folder);
      },
      [weak, magnet, folder, selectedIndexes](const std::string& hash) {
        // The question is asked also when the window went meanwhile; only a live box tells of the end.
        showMagnetTimeoutDialog(std::static_pointer_cast<ZQPlayerBTBox>(weak.lock()), hash, magnet, folder, selectedIndexes);
      });
}

void ZQPlayerBTBox::onMagnetParseSuccess(const std::shared_ptr<Corvex::BTTorrentInfo>& info, const std::string& magnet,
                                         const std::string& savePath) {
  eachOf<ZQPlayerBTBoxEvent>([](ZQPlayerBTBoxEvent& listener) { listener.onMagnetParseEnd(); });
  if (!info) return;
  auto window = openDownloadWindow(magnet, true);
  if (!window) return;
  window->configure(info, magnet, nullptr);
  const std::string hash = info->btHash;
  window->onDownloadMagnetCallback = [hash, magnet, savePath](const std::vector<std::int32_t>& indexes, bool downloadNow,
                                                              const std::string& chosen) {
    // The folder the user chose in this dialog wins over the one the wait began with.
    ZQPlayerBTManager::shared()->addSeekingMagnetTask(hash, magnet, chosen.empty() ? savePath : chosen, indexes,
                                                      downloadNow, false);
  };
}

void ZQPlayerBTBox::showMagnetTimeoutDialog(const std::shared_ptr<ZQPlayerBTBox>& box, const std::string& btHash,
                                            const std::string& magnet, const std::string& savePath,
                                            const std::vector<std::int32_t>& selectedIndexes) {
  if (box) box->eachOf<ZQPlayerBTBoxEvent>([](ZQPlayerBTBoxEvent& listener) { listener.onMagnetParseEnd(); });
  DialogTexts texts{"boxes.bt.download.list.parse.timeout",           // 解析超时
                    "boxes.bt.download.list.parse.dialog.message",    // 是否将此链接加入自动解析队列？
                    "boxes.bt.download.list.parse.dialog.detail",     // 自动解析完成时将下载全部文件可在下载列表手动调整
                    "boxes.bt.download.cancel",                       // 取消
                    "boxes.bt.download.list.parse.dialog.addlist"};   // 加入队列
  dialogPresenter()(
      texts, [btHash, savePath] { ZQPlayerBTManager::shared()->cancelMagnet(btHash, nullptr, savePath); },
      [btHash, magnet, savePath, selectedIndexes, weak = std::weak_ptr<ZQPlayerBTBox>(box)] {
        ZQPlayerBTManager::shared()->addSeekingMagnetTask(btHash, magnet, savePath, selectedIndexes, true, false);
        // The queued link shows as its row in the task list, as a started download does.
        if (auto self = weak.lock()) self->onDownloadStart();
      });
}

void ZQPlayerBTBox::downloadMagnet(const std::string& magnet) {
  const auto folder = storedSavePath();
  if (!folder) return;
  const std::string path = *folder;
  ZQPlayerBTManager::shared()->parseMagnet(
      magnet, path,
      [magnet, path](std::shared_ptr<Corvex::BTTorrentInfo> info) {
        if (info) ZQPlayerBTManager::shared()->addSeekingMagnetTask(info->btHash, magnet, path, std::nullopt, true, true);
      },
      [magnet, path](const std::string& hash) {
        ZQPlayerBTManager::shared()->addSeekingMagnetTask(hash, magnet, path, std::nullopt, true, true);
      });
}

void ZQPlayerBTBox::onDownloadStart() {
  if (!listController_ || !listController_->boxManager()) return;
  auto* view = listController_->listView();
  if (!view) return;
  eachOf<ZQPlayerRightSideContainerBoxInterface>(
      [view](ZQPlayerRightSideContainerBoxInterface& container) { container.showContentView(view); });
}

void ZQPlayerBTBox::onPlayerSourceDidChanged() {
  if (bufferingNotice_) bufferingNotice_->sourceDidChange();
}

void ZQPlayerBTBox::onPlayerPrepared() {
  if (!listController_ || !listController_->boxManager()) return;
  eachOf<ZQPlayerEngineBoxInterface>(
      [this](ZQPlayerEngineBoxInterface& engine) { engine.resetBTTaskPlayMarksIfNotPlaying(*listController_); });
}

void ZQPlayerBTBox::onPlayerDidStopWithFail(bool) {
  if (bufferingNotice_) bufferingNotice_->stop();
  if (!listController_ || !listController_->boxManager()) return;
  eachOf<ZQPlayerEngineBoxInterface>(
      [this](ZQPlayerEngineBoxInterface& engine) { engine.resetBTTaskPlayMarksAfterStop(*listController_); });
}

void ZQPlayerBTBox::windowDidReopen() {
  for (const auto& [key, window] : windowControllerMap_) window->showWindow();
}
