// What the control bar's buttons and sliders do. Every command reaches the engine through the
// window's control facades, the volume through the window's volume boxes; a press and a release
// of the progress slider hide the hover thumbnail.
#include <algorithm>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"
#include "Business/Protocols/ZQPlayerSpritesInterface.h"
#include "Business/Protocols/ZQPlayerVolumeBoxInterface.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

void stepPlaylist(const ZQPlayerBaseBox& box, bool forward) {
  // The play mode only chooses the list: both directions wrap, whatever the mode.
  auto manager = box.boxManager();
  if (!manager) return;
  auto playlists = ZQDelegateManager::delegates<ZQPlayerPlayListBoxInterface>(manager->id());
  if (!playlists) return;
  for (const auto& playlist : *playlists) {
    auto picker = playlist->makePicker();
    auto current = picker ? picker->currentPlayItem.lock() : nullptr;
    if (!current) continue;
    const QUrl url = current->fileURL();
    const auto list = picker->currentPlayList();
    ZQPlayerPlayListItemRef target;
    if (forward) {
      const long i = ZQPlayerPlayListItemList::indexOf(list, url);
      if (i >= 0) target = list[(static_cast<std::size_t>(i) + 1) % list.size()];
    } else {
      target = ZQPlayerPlayListPlayItemPicker::previousItem(url, list);
    }
    if (target) ZQPlayerPlayListBoxInterface::playItem(manager->id(), target);
  }
}

}  // namespace

void ZQPlayerControlViewBox::playButtonClicked(bool pause) {
  auto facade = firstOf<ZQPlayerControlBoxInterface>();
  const bool running = facade && facade->isRunning();
  // Nothing runs: the bar's button starts the list as Space does, whatever state it shows (a
  // fresh bar's momentary button always reads as a pause).
  if (!running) {
    startFromPlaylist();
    return;
  }
  // The facade acts only when its playing state differs.
  eachOf<ZQPlayerControlBoxInterface>([&](ZQPlayerControlBoxInterface& f) { f.pausePlay(pause); });
}

void ZQPlayerControlViewBox::startFromPlaylist() {
  // Play asked while nothing runs starts the window's playlist: its last or first entry, by
  // play mode.
  auto manager = boxManager();
  if (!manager) return;
  auto playlists = ZQDelegateManager::delegates<ZQPlayerPlayListBoxInterface>(manager->id());
  if (!playlists) return;
  for (const auto& playlist : *playlists) {
    if (ZQPreference::defaults().boolForKey("enableInPrivateKey")) continue;
    auto picker = playlist->makePicker();
    if (!picker) continue;
    const auto list = picker->currentPlayList();
    if (ZQPreference::defaults().boolForKey("openLastOpenedFileByDefault")) {
      if (auto path = ZQUserDefaults::decodable<std::string>("kLastPlayItemURL")) {
        if (auto last = ZQPlayerPlayListItemList::find(list, QUrl::fromLocalFile(QString::fromStdString(*path)))) {
          ZQPlayerPlayListBoxInterface::playItem(manager->id(), last);
          continue;
        }
      }
    }
    if (!list.empty()) ZQPlayerPlayListBoxInterface::playItem(manager->id(), list.front());
  }
}

void ZQPlayerControlViewBox::stopButtonClicked() {
  // The engine's stop notification then rebuilds the bar.
  eachOf<ZQPlayerControlBoxInterface>([](ZQPlayerControlBoxInterface& f) { f.stop(false); });
}

void ZQPlayerControlViewBox::forwardButtonClicked() { stepPlaylist(*this, true); }

void ZQPlayerControlViewBox::backwardButtonClicked() { stepPlaylist(*this, false); }

void ZQPlayerControlViewBox::volumeButtonClicked(bool isOn) {
  eachOf<ZQPlayerVolumeBoxInterface>([&](ZQPlayerVolumeBoxInterface& v) { v.setOn(isOn); });
  refreshVolumeControls();
}

void ZQPlayerControlViewBox::volumeBarChanged(int32_t value) {
  // The switch first: the facades hear the old value (or 0), then the new one.
  eachOf<ZQPlayerVolumeBoxInterface>([&](ZQPlayerVolumeBoxInterface& v) {
    v.setOn(value > 0);
    v.setValue(std::clamp(value, 0, 200));
  });
  refreshVolumeControls();
}

void ZQPlayerControlViewBox::refreshVolumeControls() {
  // The bar, its number and the button follow the volume boxes, not the click.
  if (!controlView_) return;
  eachOf<ZQPlayerVolumeBoxInterface>([&](ZQPlayerVolumeBoxInterface& v) { v.refreshControlView(controlView_, true); });
}

void ZQPlayerControlViewBox::progressBarChanged(int64_t ms) {
  if (!controlView_) return;
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  const bool isTorrent = engine && engine->mediaType() == ZQMediaType::Torrent;
  const auto phase = controlView_->currentProgressEvent();
  if (!phase) return;
  switch (*phase) {
    case ZQPlayerControlView::ProgressEvent::mouseDown: {
      // The slider is grabbed: playback pauses while it is held.
      auto facade = firstOf<ZQPlayerControlBoxInterface>();
      if (facade && facade->isPlaying()) {
        eachOf<ZQPlayerControlBoxInterface>([&](ZQPlayerControlBoxInterface& f) {
          if (controlView_) f.pausePlay(true);
        });
        isPauseBeforeSeek_ = false;
      }
      // The sound is off while the slider is held.
      eachOf<ZQPlayerVolumeBoxInterface>([](ZQPlayerVolumeBoxInterface& v) { v.muteForSeeking(); });
      eachOf<ZQPlayerSpritesInterface>([](ZQPlayerSpritesInterface& s) { s.hideSprite(); });
      break;
    }
    case ZQPlayerControlView::ProgressEvent::mouseDragged:
      // A torrent medium is sought only once, at the release.
      if (!isTorrent) {
        eachOf<ZQPlayerProgressBoxInterface>(
            [&](ZQPlayerProgressBoxInterface& p) { p.performSeek(ms, false, nullptr); });
      }
      break;
    case ZQPlayerControlView::ProgressEvent::mouseUp: {
      std::weak_ptr<ZQPlayerControlViewBox> weak =
          std::dynamic_pointer_cast<ZQPlayerControlViewBox>(shared_from_this());
      eachOf<ZQPlayerProgressBoxInterface>([&](ZQPlayerProgressBoxInterface& p) {
        p.seek(ms, std::nullopt, [weak] {
          if (auto self = weak.lock()) self->finishSeek();
        });
      });
      eachOf<ZQPlayerSpritesInterface>([](ZQPlayerSpritesInterface& s) { s.hideSprite(); });
      break;
    }
  }
}

void ZQPlayerControlViewBox::finishSeek() {
  if (isPauseBeforeSeek_) {
    const bool pause = *isPauseBeforeSeek_;
    eachOf<ZQPlayerControlBoxInterface>([&](ZQPlayerControlBoxInterface& f) { f.pausePlay(pause); });
    isPauseBeforeSeek_.reset();
  }
  eachOf<ZQPlayerVolumeBoxInterface>([](ZQPlayerVolumeBoxInterface& v) { v.recoverAfterSeeking(); });
}
