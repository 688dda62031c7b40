#pragma once
// One row of a player window's tool menu, described by the box that wants it and handed to the
// window's tool box, which lists, sorts and draws the rows. Made once and never copied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

// The kind of row; stored as one byte and compared by value.
enum class ZQPlayerToolType : std::uint8_t {
  Check = 0,   // a check box with the name, bound to the Bool preference named by the key
  File = 1,    // a plain row with name and icon
  Custom = 2,  // the item's own view
  Divide = 3,  // a divider line
};

class ZQPlayerToolItem {
 public:
  ZQPlayerToolItem(ZQPlayerToolType type, std::string name, std::optional<std::string> icon, int64_t priority,
                   bool onlyShowPlaying, std::optional<std::string> key, QWidget* customView,
                   std::optional<std::string> toolTip);
  ~ZQPlayerToolItem();
  ZQPlayerToolItem(const ZQPlayerToolItem&) = delete;
  ZQPlayerToolItem& operator=(const ZQPlayerToolItem&) = delete;

  const ZQPlayerToolType type;
  // Already localised by the creator; empty for dividers.
  const std::string name;
  // Image-resource name of the row icon.
  const std::optional<std::string> icon;
  // Rows are listed by ascending priority, equal ones in the order they were added.
  const int64_t priority;
  const bool onlyShowPlaying;
  // One item per key in a tool list (no key counts as one key); also a Check row's preference.
  const std::optional<std::string> key;
  // The view of a Custom row; the item keeps it alive until a row takes it as its child.
  QWidget* customView() const { return customView_; }
  const std::optional<std::string> toolTip;

 private:
  QPointer<QWidget> customView_;
};

using ZQPlayerToolItemRef = std::shared_ptr<ZQPlayerToolItem>;
