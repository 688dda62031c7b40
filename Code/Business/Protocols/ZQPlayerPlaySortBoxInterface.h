#pragma once
// The sort box of one player window, under "ZQPlayerPlaySortBoxInterface/<window id>".
#include <functional>
#include <optional>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListSortManager.h"

class QWidget;

class ZQPlayerPlaySortBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerPlaySortBoxInterface";
  virtual ~ZQPlayerPlaySortBoxInterface() = default;
  // Makes a new sort button inside the container and hands it to the caller's layout block.
  virtual void addSortButton(QWidget* container, const std::function<void(QWidget* button)>& makeConstraints) = 0;
  // The order chosen in the popover; none until the popover was first shown.
  virtual std::optional<ZQPlayListSortType> sortType() const = 0;
  virtual std::optional<ZQPlayListSortIncreaseDecreaseType> sortIncreaseDecreaseType() const = 0;
};
