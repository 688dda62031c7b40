#pragma once
// The play-mode box of a player window: makes the mode button of the playlist panel, opens the
// list of the five modes from it and applies the choice to the shared selection. Its presence
// makes the window's next and previous entries follow that selection.
#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewControllerDelegate.h"
#include "Business/Protocols/ZQPlayerPlayModeBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"

class ZQPlayerPlayModeBox : public ZQPlayerBaseBox,
                            public ZQPlayerPlayModeBoxInterface,
                            public ZQPlayerPlayModeViewControllerDelegate {
 public:
  ZQPlayerPlayModeBox() = default;
  ~ZQPlayerPlayModeBox() override;
  std::string className() const override { return "ZQPlayerPlayModeBox"; }

  // Base first, then the play-mode role.
  void init(const ZQPlayerBoxParameters& parameters) override;

  // --- ZQPlayerPlayModeBoxInterface ---
  ZQButton* modeButton() override;

  // The newest button shows the icon of the selected mode.
  void updateModeButtonImage();
  // The button's action: a new list in a new popover below the button.
  void modeButtonActionWithSender(ZQButton* sender);

  // --- ZQPlayerPlayModeViewControllerDelegate ---
  void didSelectPlayMode(const ZQPlayerPlayModeInfoRef& info) override;

  ZQButton* modeBtn() const { return modeBtn_; }
  ZQPopover* popover() const { return popover_; }

 private:
  QPointer<ZQButton> modeBtn_;
  QPointer<ZQPopover> popover_;
};
