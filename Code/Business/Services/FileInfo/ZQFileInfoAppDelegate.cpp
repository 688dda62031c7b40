#include "Business/Services/FileInfo/ZQFileInfoAppDelegate.h"

#include "Business/Services/FileInfo/ZQFileInfoTableView.h"
#include "Business/Services/FileInfo/ZQFileInfoWindow.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

void ZQFileInfoAppDelegate::init() {
  ZQFileInfoWindowController::registerScene();
  const auto role = std::static_pointer_cast<ZQFileInfoInterface>(shared_from_this());
  const std::string busKey = ZQDelegateManager::key(ZQFileInfoInterface::key);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(role), busKey); });
}

void ZQFileInfoAppDelegate::showFileInfo(const ZQFileInfoRowList& rows) {
  auto controller =
      std::dynamic_pointer_cast<ZQFileInfoWindowController>(ZQSceneRegistry::instantiate(ZQFileInfoWindowController::kSceneIdentifier));
  if (!controller) return;
  ZQLog::log(2, "ZQFileInfoAppDelegate", "showFileInfo: " + std::to_string(rows.size()) + " rows");
  const std::string key = controller->identifier();
  std::weak_ptr<ZQFileInfoAppDelegate> weak = weak_from_this();
  controller->setWillClose([weak, key] {
    auto self = weak.lock();
    if (!self) return;
    auto it = self->fileInfoControllerDic.find(key);
    if (it == self->fileInfoControllerDic.end()) return;
    auto closing = it->second;
    self->fileInfoControllerDic.erase(it);
    if (closing->window() && closing->window()->isVisible()) closing->window()->close();
  });
  fileInfoControllerDic[key] = controller;
  controller->showWindow();
  auto it = fileInfoControllerDic.find(key);
  if (it == fileInfoControllerDic.end()) return;
  if (auto content = std::dynamic_pointer_cast<ZQFileInfoViewController>(it->second->contentViewController())) {
    content->tableView->infoArray = rows;
    content->tableView->reloadData();
  }
}
