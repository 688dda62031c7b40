// Building menu items from trees and placing top-level entries by ID and priority.
#include "Foundation/UIKit/Menu/ZQMenuController.h"

#include <memory>

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {

using SharedInfo = std::shared_ptr<const ZQMenuItemInfo>;

// Items that the owner of the menu added itself are kept as they are and only count in positions.
const char* const kInfoProperty = "zqMenuItemInfo";

}  // namespace

Q_DECLARE_METATYPE(SharedInfo)

ZQMenuController::ZQMenuController(QMenu* menu) : menu_(menu) {}

ZQMenuController::~ZQMenuController() {
  if (menu_ && !menu_->parent()) delete menu_.data();
}

const ZQMenuItemInfo* ZQMenuController::info(const QAction* action) {
  if (!action) return nullptr;
  QVariant value = action->property(kInfoProperty);
  if (!value.canConvert<SharedInfo>()) return nullptr;
  return value.value<SharedInfo>().get();
}

QAction* ZQMenuController::buildItem(const ZQMenuItemInfo& info, QMenu* parentMenu) {
  auto* action = new QAction(QString::fromStdString(info.title), parentMenu);
  // The item keeps its own copy, so a click sees the tree as it was when the item was built.
  action->setProperty(kInfoProperty, QVariant::fromValue(SharedInfo(std::make_shared<ZQMenuItemInfo>(info))));
  action->setCheckable(info.state != ZQControlState::off);
  action->setChecked(info.state == ZQControlState::on);
  connect(action, &QAction::triggered, this, [this, action] { menuItemAction(action); });
  if (!info.children.empty()) {
    auto* subMenu = new QMenu(parentMenu);
    for (const auto& child : info.children) subMenu->addAction(buildItem(child, subMenu));
    action->setMenu(subMenu);
    // An attached sub-menu's title follows its item's text here, so the sub-menu's own title is
    // kept as its window title (shown when it is torn off).
    subMenu->setWindowTitle(QString::fromStdString(info.subMenuTitle));
  }
  return action;
}

void ZQMenuController::dropItem(QAction* action) {
  QMenu* subMenu = action->menu();
  menu_->removeAction(action);
  // Deleted once control is back in the event loop: the item may be the one delivering a click now.
  action->deleteLater();
  if (subMenu) subMenu->deleteLater();  // nested sub-menus are its children and go with it
}

void ZQMenuController::updateItems(const ZQMenuItemInfo& info) {
  if (!menu_) return;
  const QList<QAction*> items = menu_->actions();
  QAction* same = nullptr;
  QAction* before = nullptr;
  for (QAction* item : items) {
    const ZQMenuItemInfo* shown = ZQMenuController::info(item);
    if (!shown) continue;
    if (shown->ID == info.ID) same = item;  // the last one with the ID is replaced
    if (!before && shown->priorityValue > info.priorityValue) before = item;
  }
  if (same) {
    qsizetype position = items.indexOf(same);
    dropItem(same);
    QAction* built = buildItem(info, menu_);
    const QList<QAction*> remaining = menu_->actions();
    if (position < remaining.size()) menu_->insertAction(remaining.at(position), built);
    else menu_->addAction(built);
    return;
  }
  QAction* built = buildItem(info, menu_);
  if (before) {
    menu_->insertAction(before, built);
  } else if (items.size() >= 5) {
    menu_->insertAction(items.at(items.size() - 2), built);  // the last two items stay last
  } else {
    menu_->addAction(built);
  }
}

void ZQMenuController::removeItem(const std::string& ID) {
  if (!menu_) return;
  for (QAction* item : menu_->actions()) {
    const ZQMenuItemInfo* shown = info(item);
    if (shown && shown->ID == ID) {
      dropItem(item);
      return;
    }
  }
}

void ZQMenuController::menuItemAction(QAction* sender) {
  if (!sender) return;
  const QVariant value = sender->property(kInfoProperty);
  if (!value.canConvert<SharedInfo>()) return;
  // Held for the call: a tap that rebuilds or removes its own item frees the item's copy.
  const SharedInfo shown = value.value<SharedInfo>();
  if (shown && shown->tapEvent) shown->tapEvent(sender);
}
