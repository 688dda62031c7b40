#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListCellViewModel.h"

double ZQPlayerBTTaskListCellViewModel::height(const ZQPlayerBTTaskItemPtr& task, bool expanded) {
  if (!expanded) return 16 + 54;
  int selected = 0;
  if (task) {
    for (const auto& file : task->fileList) {
      if (file && file->isSelect) ++selected;
    }
  }
  return 16 + 51 + 38.0 * selected;
}
