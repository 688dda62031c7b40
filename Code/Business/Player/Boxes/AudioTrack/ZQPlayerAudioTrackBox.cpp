// The audio tracks of one window: the engine's list and current track into the menu and the tab.
#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackBox.h"

#include <algorithm>

#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackTitleGenerator.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerAudioTrackBox::ZQPlayerAudioTrackBox() = default;

ZQPlayerAudioTrackBox::~ZQPlayerAudioTrackBox() {
  if (mediaSettingView_ && !mediaSettingView_->parentWidget()) delete mediaSettingView_.data();
}

void ZQPlayerAudioTrackBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerEngineBoxEvent>();
}

void ZQPlayerAudioTrackBox::onPlayerAudioTracksUpdated(const std::vector<Corvex::CXAudioTrack>& tracks) {
  updateTracks(tracks);
}

void ZQPlayerAudioTrackBox::onPlayerAudioTrackSelected(const Corvex::CXAudioTrack& track) {
  updateAudioMenu(track);
  updateAudioPanel(track);
}

void ZQPlayerAudioTrackBox::onPlayerDidStopWithFail(bool) { resetTracks(); }

void ZQPlayerAudioTrackBox::updateTracks(const std::vector<Corvex::CXAudioTrack>& tracks) {
  tracks_ = tracks;
  auto inList = [&](const std::optional<Corvex::CXAudioTrack>& track) {
    return track && std::any_of(tracks_.begin(), tracks_.end(),
                                [&](const Corvex::CXAudioTrack& t) { return t.streamIdx == track->streamIdx; });
  };
  std::optional<Corvex::CXAudioTrack> current;
  for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) {
    if (inList(engine->audioTrack())) current = engine->audioTrack();
  }
  if (!tracks_.empty()) {
    const Corvex::CXAudioTrack wanted = current ? *current : tracks_.front();
    ZQLog::log(2, TAG(), "switch audio track to stream:" + std::to_string(wanted.streamIdx));
    for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) engine->switchAudioTrack(wanted);
  }
  updateAudioMenu(current);
  updateAudioPanel(current);
}

void ZQPlayerAudioTrackBox::updateAudioMenu(const std::optional<Corvex::CXAudioTrack>& selected) {
  ZQLog::log(2, TAG(),
             "audio menu tracks: " + std::to_string(tracks_.size()) +
                 " checked stream: " + (selected ? std::to_string(selected->streamIdx) : std::string("none")));
  if (tracks_.empty()) {
    eachOf<ZQPlayerFloatingMenuBoxInterface>([](ZQPlayerFloatingMenuBoxInterface& menu) { menu.removeMenuItem(kMenuID); });
    return;
  }
  ZQMenuItemInfo root;
  root.ID = kMenuID;
  root.title = ZQUIKitStyle::localized("boxes.audio.select", "boxes.audio.select").toStdString();
  root.priorityValue = kMenuPriority;
  std::weak_ptr<ZQPlayerAudioTrackBox> weak = std::static_pointer_cast<ZQPlayerAudioTrackBox>(shared_from_this());
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const Corvex::CXAudioTrack& track = tracks_[i];
    ZQMenuItemInfo child;
    child.title = ZQPlayerAudioTrackTitleGenerator::title(track, static_cast<int>(i));
    child.state = selected && selected->streamIdx == track.streamIdx ? ZQControlState::on : ZQControlState::off;
    child.priorityValue = 0;
    child.bizObject = track;
    child.tapEvent = [weak, track](QAction*) {
      if (auto self = weak.lock()) self->selectTrack(track);
    };
    root.children.push_back(std::move(child));
  }
  eachOf<ZQPlayerFloatingMenuBoxInterface>([&](ZQPlayerFloatingMenuBoxInterface& menu) { menu.updateMenuItem(root); });
}

void ZQPlayerAudioTrackBox::updateAudioPanel(const std::optional<Corvex::CXAudioTrack>& selected) {
  if (!mediaSettingView_) {
    auto manager = boxManager();
    auto* view = new ZQPlayerAudioTrackMediaSettingView(manager);
    view->delegate = std::static_pointer_cast<ZQPlayerAudioTrackBox>(shared_from_this());
    mediaSettingView_ = view;
    if (manager) {
      ZQPlayerMediaSettingBoxInterface::addItemTo(
          manager->id(), ZQUIKitStyle::localized("boxes.audio.audio", "boxes.audio.audio").toStdString(), view,
          kTabPriority);
    }
  }
  mediaSettingView_->tracks = tracks_;
  mediaSettingView_->selectedTrack = selected;
  mediaSettingView_->reloadTracks();
}

void ZQPlayerAudioTrackBox::resetTracks() {
  tracks_.clear();
  updateAudioMenu(std::nullopt);
  if (mediaSettingView_) {
    // Out of the panel now; the panel's tab shows nothing until the next list brings a new tab.
    QWidget* view = mediaSettingView_;
    mediaSettingView_.clear();
    view->hide();
    view->deleteLater();
  }
}

void ZQPlayerAudioTrackBox::selectTrack(const Corvex::CXAudioTrack& track) {
  for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) engine->switchAudioTrack(track);
}

void ZQPlayerAudioTrackBox::setAudioDelay(int32_t ms) {
  for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) {
    if (auto player = engine->player()) player->setAudioDelay(ms);
  }
}

void ZQPlayerAudioTrackBox::setAudioChannelLayout(int32_t layout) {
  for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) {
    if (auto player = engine->player()) player->setAudioChannelLayout(layout);
  }
}
