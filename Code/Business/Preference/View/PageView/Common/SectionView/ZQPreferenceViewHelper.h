#pragma once
// The cell factory: a row type names the class of its cell.
#include <optional>
#include <string>

class ZQPreferenceBaseSectionCell;

class ZQPreferenceViewHelper {
 public:
  ZQPreferenceViewHelper() = delete;
  // A new, unconfigured cell for the type; null for no type or a type without a cell.
  static ZQPreferenceBaseSectionCell* cellClass(const std::optional<std::string>& type);
};
