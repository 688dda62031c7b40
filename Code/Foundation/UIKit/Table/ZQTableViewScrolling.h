#pragma once
// Scrolling a table so that one row sits in the middle of its visible area, at once or in a
// quarter-second animation; the completion runs when the row is there.
#include <functional>

class QAbstractItemView;

namespace ZQTableViewScrolling {

constexpr int kAnimationMs = 250;

// A table that scrolls by whole rows gets as close as its row steps allow; one that scrolls by
// pixels puts the row's middle exactly there. Nothing happens (and the completion is not run) for a table without a vertical scroll bar
// or a row it does not have.
void scrollRowToCenter(QAbstractItemView* table, int row, bool animated, std::function<void()> completion = nullptr);

}  // namespace ZQTableViewScrolling
