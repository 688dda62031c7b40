// The tool-item record.
#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"

ZQPlayerToolItem::ZQPlayerToolItem(ZQPlayerToolType type, std::string name, std::optional<std::string> icon,
                                   int64_t priority, bool onlyShowPlaying, std::optional<std::string> key,
                                   QWidget* customView, std::optional<std::string> toolTip)
    : type(type),
      name(std::move(name)),
      icon(std::move(icon)),
      priority(priority),
      onlyShowPlaying(onlyShowPlaying),
      key(std::move(key)),
      toolTip(std::move(toolTip)),
      customView_(customView) {}

ZQPlayerToolItem::~ZQPlayerToolItem() {
  // A view no row has adopted belongs to the item alone; one inside a row goes with the row.
  if (customView_ && !customView_->parent()) delete customView_.data();
}
