#pragma once
// The plain delegates between the tool box, its popover's controller and the popover's rows.
#include <optional>
#include <string>

#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"

// Implemented by the tool box.
class ZQPlayerToolViewDelegate {
 public:
  virtual ~ZQPlayerToolViewDelegate() = default;
  // A row was selected: the popover closes and the click goes out on the bus.
  virtual void onToolItemSelected(const ZQPlayerToolItemRef& item) = 0;
  // The window the tool box belongs to; none while it closes.
  virtual std::optional<std::string> toolWindowId() const = 0;
  // The popover has closed: the tool box lets its controller go.
  virtual void toolPopoverDidClose() = 0;
};

// Implemented by the popover's controller, for the rows.
class ZQPlayerToolViewCellDelegate {
 public:
  virtual ~ZQPlayerToolViewCellDelegate() = default;
  virtual void onToolImageClick(int index) = 0;
};
