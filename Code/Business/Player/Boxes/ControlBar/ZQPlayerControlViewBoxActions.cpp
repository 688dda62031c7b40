// What the control bar's buttons and sliders do. Every command reaches the engine through the
// window's control facades; the volume, playlist and hover-thumbnail boxes take their parts
// once they are on the bus, and until then those parts do nothing.
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"

namespace {

template <class P, class F>
void eachOf(const ZQPlayerBaseBox& box, F&& block) {
  if (auto manager = box.boxManager()) ZQDelegateManager::notify<P>(manager->id(), std::forward<F>(block));
}

template <class P>
std::shared_ptr<P> firstOf(const ZQPlayerBaseBox& box) {
  auto manager = box.boxManager();
  return manager ? ZQDelegateManager::first<P>(manager->id()) : nullptr;
}

}  // namespace

void ZQPlayerControlViewBox::playButtonClicked(bool pause) {
  auto facade = firstOf<ZQPlayerControlBoxInterface>(*this);
  const bool running = facade && facade->isRunning();
  if (!running && !pause) {
    startFromPlaylist();
    return;
  }
  // The facade acts only when its playing state differs.
  eachOf<ZQPlayerControlBoxInterface>(*this, [&](ZQPlayerControlBoxInterface& f) { f.pausePlay(pause); });
}

void ZQPlayerControlViewBox::startFromPlaylist() {
  // Play asked while nothing runs starts the window's playlist: its last or first entry, by
  // play mode. No playlist box is on the bus yet, so there is nothing to start.
}

void ZQPlayerControlViewBox::stopButtonClicked() {
  // The engine's stop notification then rebuilds the bar.
  eachOf<ZQPlayerControlBoxInterface>(*this, [](ZQPlayerControlBoxInterface& f) { f.stop(false); });
}

void ZQPlayerControlViewBox::forwardButtonClicked() {
  // The next entry comes from the playlist box's picker; without a playlist box, nothing.
}

void ZQPlayerControlViewBox::backwardButtonClicked() {
  // The previous entry comes from the playlist box's picker; without a playlist box, nothing.
}

void ZQPlayerControlViewBox::volumeButtonClicked(bool) {
  // The volume boxes own the mute switch and refresh the bar from it.
}

void ZQPlayerControlViewBox::volumeBarChanged(int32_t) {
  // The volume boxes own the value (0...200) and apply it through the facades.
}

void ZQPlayerControlViewBox::progressBarChanged(int64_t ms) {
  if (!controlView_) return;
  auto engine = firstOf<ZQPlayerEngineBoxInterface>(*this);
  const bool isTorrent = engine && engine->mediaType() == ZQMediaType::Torrent;
  const auto phase = controlView_->currentProgressEvent();
  if (!phase) return;
  switch (*phase) {
    case ZQPlayerControlView::ProgressEvent::mouseDown: {
      // The slider is grabbed: playback pauses while it is held.
      auto facade = firstOf<ZQPlayerControlBoxInterface>(*this);
      if (facade && facade->isPlaying()) {
        eachOf<ZQPlayerControlBoxInterface>(*this, [&](ZQPlayerControlBoxInterface& f) {
          if (controlView_) f.pausePlay(true);
        });
        isPauseBeforeSeek_ = false;
      }
      break;
    }
    case ZQPlayerControlView::ProgressEvent::mouseDragged:
      // A torrent medium is sought only once, at the release.
      if (!isTorrent) {
        eachOf<ZQPlayerProgressBoxInterface>(
            *this, [&](ZQPlayerProgressBoxInterface& p) { p.performSeek(ms, false, nullptr); });
      }
      break;
    case ZQPlayerControlView::ProgressEvent::mouseUp: {
      std::weak_ptr<ZQPlayerControlViewBox> weak =
          std::dynamic_pointer_cast<ZQPlayerControlViewBox>(shared_from_this());
      eachOf<ZQPlayerProgressBoxInterface>(*this, [&](ZQPlayerProgressBoxInterface& p) {
        p.seek(ms, std::nullopt, [weak] {
          if (auto self = weak.lock()) self->finishSeek();
        });
      });
      break;
    }
  }
}

void ZQPlayerControlViewBox::finishSeek() {
  if (!isPauseBeforeSeek_) return;
  const bool pause = *isPauseBeforeSeek_;
  eachOf<ZQPlayerControlBoxInterface>(*this, [&](ZQPlayerControlBoxInterface& f) { f.pausePlay(pause); });
  isPauseBeforeSeek_.reset();
}
