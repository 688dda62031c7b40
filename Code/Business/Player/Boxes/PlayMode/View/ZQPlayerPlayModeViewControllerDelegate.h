#pragma once
// Who hears the mode chosen in the play-mode list (the play-mode box).
#include "Business/Player/PlayList/Model/ZQPlayMode.h"

class ZQPlayerPlayModeViewControllerDelegate {
 public:
  virtual ~ZQPlayerPlayModeViewControllerDelegate() = default;
  virtual void didSelectPlayMode(const ZQPlayerPlayModeInfoRef& info) = 0;
};
