// The context menu box: entries by ID and priority, shown where the right button was released.
#include "Business/Player/Boxes/FloatingMenu/ZQPlayerFloatingMenuBox.h"

#include <QMenu>
#include <QMouseEvent>

#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerFloatingMenuBox::ZQPlayerFloatingMenuBox() = default;

ZQPlayerFloatingMenuBox::~ZQPlayerFloatingMenuBox() {
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerFloatingMenuBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  // A menu without a Qt parent belongs to its controller.
  contextMenuController_ = std::make_unique<ZQMenuController>(new QMenu(QString()));
  registerRole<ZQPlayerFloatingMenuBoxInterface>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerFloatingMenuBox::updatePlaylistMenu(bool show) {
  if (!show) {
    removeMenuItem(kPlaylistMenuID);
    return;
  }
  for (const auto& playlist : allOf<ZQPlayerPlayListBoxInterface>()) updateMenuItem(playlist->menuItem());
}

void ZQPlayerFloatingMenuBox::updateMenuItem(const ZQMenuItemInfo& info) {
  if (contextMenuController_) contextMenuController_->updateItems(info);
}

void ZQPlayerFloatingMenuBox::removeMenuItem(const std::string& ID) {
  if (contextMenuController_) contextMenuController_->removeItem(ID);
}

void ZQPlayerFloatingMenuBox::rightMouseUpWith(QMouseEvent& event) {
  auto ui = UIManager();
  if (!ui || !ui->containerLayout || !contextMenuController_ || !contextMenuController_->menu()) return;
  // No context menu while the playlist panel is open.
  if (auto playlist = firstOf<ZQPlayerPlayListBoxInterface>()) {
    if (auto* view = playlist->playListView(); view && view->isShowing()) return;
  }
  QMenu* menu = contextMenuController_->menu();
  if (menu->isEmpty()) return;
  std::string entries;
  for (QAction* action : menu->actions()) {
    if (const ZQMenuItemInfo* info = ZQMenuController::info(action)) entries += (entries.empty() ? "" : ",") + info->ID;
  }
  ZQLog::log(2, TAG(), "show context menu: " + entries);
  menu->popup(event.globalPosition().toPoint());
}

void ZQPlayerFloatingMenuBox::onPlayerDidStopWithFail(bool) {
  if (contextMenuController_ && contextMenuController_->menu()) contextMenuController_->menu()->hide();
}
