#pragma once
// Keeps a menu showing the entries that features hand over as ZQMenuItemInfo trees: an entry is
// rebuilt in place by ID or inserted by priority, removed by ID, and every click is routed back
// to the closure of the tree it came from.
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <string>

#include "Foundation/UIKit/Menu/ZQMenuItemInfo.h"

class ZQMenuController : public QObject {
  Q_OBJECT

 public:
  // Holds the menu; a menu without a Qt parent is deleted with the controller.
  explicit ZQMenuController(QMenu* menu);
  ~ZQMenuController() override;

  QMenu* menu() const { return menu_; }

  void updateItems(const ZQMenuItemInfo& info);
  void removeItem(const std::string& ID);

  // The action of every built item: calls the tapEvent of the item's own copy of its tree.
  void menuItemAction(QAction* sender);

  // The tree an item was built from, or null for items the controller did not build.
  static const ZQMenuItemInfo* info(const QAction* action);

 private:
  QAction* buildItem(const ZQMenuItemInfo& info, QMenu* parentMenu);
  void dropItem(QAction* action);

  QPointer<QMenu> menu_;
};
