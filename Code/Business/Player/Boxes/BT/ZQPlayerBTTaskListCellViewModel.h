#pragma once
// The row model of one task in the task list; the store and the task rows share each instance.
#include <cstdint>
#include <optional>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"

class ZQPlayerBTTaskListCellViewModel {
 public:
  ZQPlayerBTTaskItemPtr taskInfo;
  double cellHeight = 0;
  bool isExpanded = false;
  std::optional<std::int32_t> playIndex = -1;  // fileIndex being played from this task; -1 or none: none

  // Collapsed 16 + 54; expanded 16 + 51 + 38 per selected file of the task.
  static double height(const ZQPlayerBTTaskItemPtr& task, bool expanded);
  void updateHeight() { cellHeight = height(taskInfo, isExpanded); }
};
using ZQPlayerBTTaskListCellViewModelPtr = std::shared_ptr<ZQPlayerBTTaskListCellViewModel>;
