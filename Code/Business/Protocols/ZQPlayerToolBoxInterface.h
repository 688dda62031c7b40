#pragma once
// The tool box of one player window (the tool menu behind the bar's tool button), under
// "ZQPlayerToolBoxInterface/<window id>".
#include <string>

#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"

class ZQPlayerToolBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerToolBoxInterface";
  virtual ~ZQPlayerToolBoxInterface() = default;

  // Lists the item unless one with the same key is listed already (two items without a key
  // count as the same), keeps the list by ascending priority (equal ones in insertion order)
  // and reloads the tool popover when it exists.
  virtual void addToolItem(const ZQPlayerToolItemRef& item) = 0;
  // Takes the first item with that key off the list and reloads the open popover.
  virtual void removeToolItem(const std::string& key) {}
};
