#pragma once
// The sort button of the playlist panel, its popover of orders, and the announcement to the
// window's playlist box when the user chose one. One per player window.
#include <QPointer>

#include "Foundation/UIKit/Popover/ZQPopover.h"
#include <functional>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/PlaySort/ViewController/ZQPlayerPlayListSortViewController.h"
#include "Business/Protocols/ZQPlayerPlaySortBoxInterface.h"

class ZQButton;

class ZQPlayerPlaySortBox : public ZQPlayerBaseBox,
                            public ZQPlayerPlaySortBoxInterface,
                            public ZQPlayerPlayListSortViewControllerDelegate {
 public:
  ZQPlayerPlaySortBox() = default;
  ~ZQPlayerPlaySortBox() override;
  std::string className() const override { return "ZQPlayerPlaySortBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPlayerPlaySortBoxInterface
  void addSortButton(QWidget* container, const std::function<void(QWidget* button)>& makeConstraints) override;
  std::optional<ZQPlayListSortType> sortType() const override;
  std::optional<ZQPlayListSortIncreaseDecreaseType> sortIncreaseDecreaseType() const override;

  // The sort button's action: a new popover of the orders below the button.
  void sortButtonActionWithSender(ZQButton* sender);
  // ZQPlayerPlayListSortViewControllerDelegate
  void sortViewControllerDidSelect() override;

  ZQPopover* sortPopover() const { return sortPopover_; }
  ZQPlayerPlayListSortViewController* viewController() const { return viewController_; }

 private:
  // Closes the popover and tells the window's listeners that the order changed.
  void applySort();
  // Takes the view controller back out of the popover before the popover goes.
  void releasePopover();

  QPointer<ZQPopover> sortPopover_;
  QPointer<ZQPlayerPlayListSortViewController> viewController_;
};
