// The player's own keys: Space pauses or resumes (or, with nothing open, starts from the
// playlist) and Command + period stops, both through the window's control facade so that they
// also act on a cast.
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {
const ZQPlayerHardwareEvent::KeyCodes kSpace{49};
const ZQPlayerHardwareEvent::KeyCodes kCommandPeriod{55, 47};
}  // namespace

bool ZQPlayerEngineBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  // Typing in a text field of the window keeps its keys.
  if (auto ui = UIManager(); ui && ui->containerLayout) {
    QWidget* window = ui->containerLayout->window();
    if (window && ZQFirstResponder::isTextInput(window->focusWidget())) return false;
  }

  if (keyCodes == kSpace) {
    auto manager = boxManager();
    if (!manager) return true;
    if (isPlaying_ || isRunning_) {
      ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
          manager->id(), [](ZQPlayerControlBoxInterface& facade) { facade.pausePlay(facade.isPlaying()); });
    }
    // With nothing open the playlist boxes of the window start their current entry; until the
    // window has one the key is consumed without effect.
    return true;
  }
  if (keyCodes == kCommandPeriod) {
    auto manager = boxManager();
    if (!manager) return true;
    ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(manager->id(),
                                                          [](ZQPlayerControlBoxInterface& facade) { facade.stop(false); });
    return true;
  }
  return false;
}
