#pragma once
// One menu entry described as a value tree: title, sub-menu of children, check state, ordering
// priority, the creator's own data and the closure called when the entry is chosen.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;

// Check state shown by an item: off 0, on 1, mixed -1.
enum class ZQControlState : int { off = 0, on = 1, mixed = -1 };

struct ZQMenuItemInfo {
  std::string ID;
  std::string title;
  std::string subMenuTitle;
  std::vector<ZQMenuItemInfo> children;
  ZQControlState state = ZQControlState::off;
  std::int64_t priorityValue = 0;  // smaller values stand higher in the menu
  std::any bizObject;              // carried unchanged for the creator
  std::function<void(QAction*)> tapEvent;
};
