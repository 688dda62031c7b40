#pragma once
// Clicks in the tool menu of one player window under "ZQPlayerToolBoxEvent/<window id>": every
// listener hears every click and recognises its own item.
#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"

class ZQPlayerToolBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerToolBoxEvent";
  virtual ~ZQPlayerToolBoxEvent() = default;

  virtual void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {}
  virtual void onToolImageClickWithItem(const ZQPlayerToolItemRef& item) {}
  // A new tool button was just put on the control bar.
  virtual void onToolAddView() {}
};
