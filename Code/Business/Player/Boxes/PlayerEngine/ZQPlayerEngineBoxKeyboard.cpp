// The player's own keys: Space pauses or resumes (or, with nothing open, starts from the
// playlist) and Command + period stops, both through the window's control facade so that they
// also act on a cast.
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {
const ZQPlayerHardwareEvent::KeyCodes kSpace{49};
const ZQPlayerHardwareEvent::KeyCodes kCommandPeriod{55, 47};
}  // namespace

void ZQPlayerEngineBox::startFromPlayList(ZQPlayerPlayListBoxInterface& playlist, const std::optional<std::string>& windowId) {
  auto listOf = [&playlist] {
    auto picker = playlist.makePicker();
    return picker ? picker->currentPlayList() : ZQPlayerPlayListItems{};
  };
  auto& store = ZQPreference::defaults();
  if (!store.boolForKey(kEnableInPrivateKey) && store.boolForKey(kOpenLastOpenedFileByDefaultKey)) {
    if (const auto path = ZQUserDefaults::decodable<std::string>(kLastPlayItemURLKey, store)) {
      const QUrl last = QUrl::fromLocalFile(QString::fromStdString(*path));
      for (const auto& item : listOf()) {
        if (item && item->fileURL() == last) {
          ZQPlayerPlayListBoxInterface::playItem(windowId, item);
          return;
        }
      }
    }
  }
  const auto list = listOf();
  if (!list.empty()) ZQPlayerPlayListBoxInterface::playItem(windowId, list.front());
}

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
      return true;
    }
    // Nothing open: each playlist box of the window starts the last played entry or its first.
    if (auto playlists = ZQDelegateManager::delegates<ZQPlayerPlayListBoxInterface>(manager->id())) {
      for (const auto& playlist : *playlists) startFromPlayList(*playlist, manager->id());
    }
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
