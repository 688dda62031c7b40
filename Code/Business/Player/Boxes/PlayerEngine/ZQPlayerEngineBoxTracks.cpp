// Audio-track and subtitle operations that the audio-track box, the subtitle box, its loader
// and the subtitle settings run on the engine box. File loads run on a global queue.
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

struct SubtitleTracks {
  std::vector<std::string> titles;
  int32_t first = 0;
  int32_t second = 0;
};

// The engine's titles with its selection; a selection beyond the titles shows as none (-1).
SubtitleTracks querySubtitleTracks(const std::shared_ptr<Corvex::AppleCorvex>& player) {
  SubtitleTracks tracks;
  if (player) tracks.titles = player->getSubtitleList(tracks.first, tracks.second);
  const auto count = static_cast<int64_t>(tracks.titles.size());
  if (tracks.first >= 0 && tracks.first >= count) tracks.first = -1;
  if (tracks.second >= 0 && tracks.second >= count) tracks.second = -1;
  return tracks;
}

// Runs the block on a global queue; the box it holds is let go on the main thread.
void onGlobalQueue(std::shared_ptr<ZQPlayerEngineBox> box, std::function<void(ZQPlayerEngineBox&)> block) {
  zq::platform::DispatchQueue::global()->async([box = std::move(box), block = std::move(block)]() mutable {
    block(*box);
    zq::platform::DispatchQueue::main()->async([box = std::move(box)] {});
  });
}

}  // namespace

void ZQPlayerEngineBox::switchAudioTrack(const Corvex::CXAudioTrack& track) {
  if (player_) player_->switchAudioTrack(track.streamIdx, {});
}

void ZQPlayerEngineBox::setSubtitleProperty(const Corvex::CXSubtitleProperty& property, uint32_t mask) {
  if (player_) player_->setSubtitleProperty(property, mask);
}

void ZQPlayerEngineBox::getSubtitleList(SubtitleBox& subtitleBox) {
  const SubtitleTracks tracks = querySubtitleTracks(player_);
  subtitleBox.reloadSubtitleList(tracks.titles, tracks.first, tracks.second);
}

void ZQPlayerEngineBox::getInnerSubtitleList(SubtitleLoader& loader) {
  loader.setInnerSubtitlesCount(static_cast<long>(querySubtitleTracks(player_).titles.size()));
}

void ZQPlayerEngineBox::switchSubtitleTrack(SubtitleLoader& loader) {
  const int32_t index = static_cast<int32_t>(loader.forceloadSubtitleIndex());
  log("play engine switch subtitle to index:" + std::to_string(index));
  if (player_) player_->switchSubtitleTrack(index, false);
}

void ZQPlayerEngineBox::switchSubtitleTrack(int32_t menuIndex, SubtitleBox& subtitleBox) {
  log("play engine switch subtitle to index:" + std::to_string(menuIndex));
  if (player_) player_->switchSubtitleTrack(menuIndex, false);
  SubtitleLoader& loader = subtitleBox.loader();
  loader.setSelectedFirstIndex(menuIndex);
  subtitleBox.updateSubtitleMenu(loader.titleList(), loader.selectedFirstIndex(), loader.selectedSecondIndex());
  subtitleBox.updateSubtitlePanel(false);
}

void ZQPlayerEngineBox::switchSubtitleTrack(int32_t index, bool second, SubtitleBox& subtitleBox) {
  log("play engine switch subtitle to index:" + std::to_string(index));
  if (player_) player_->switchSubtitleTrack(index, second);
  SubtitleLoader& loader = subtitleBox.loader();
  if (second) {
    loader.setSelectedSecondIndex(index);
  } else {
    loader.setSelectedFirstIndex(index);
  }
  subtitleBox.updateSubtitleMenu(loader.titleList(), loader.selectedFirstIndex(), loader.selectedSecondIndex());
  subtitleBox.updateSubtitlePanel(false);
}

void ZQPlayerEngineBox::switchToForceloadSubtitle(SubtitleLoader& loader) {
  const auto path = loader.forceloadSubtitle();
  if (!path) return;
  onGlobalQueue(std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this()),
                [path = *path](ZQPlayerEngineBox& box) { box.loadSubtitle(path, false); });
}

void ZQPlayerEngineBox::loadSubtitlesSameName(SubtitleLoader& loader) {
  onGlobalQueue(std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this()),
                [paths = loader.sameNameSubtitles()](ZQPlayerEngineBox& box) { box.loadSubtitles(paths); });
}

void ZQPlayerEngineBox::loadSubtitlesDownloaded(SubtitleLoader& loader) {
  onGlobalQueue(std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this()),
                [paths = loader.downloadSubtitles()](ZQPlayerEngineBox& box) { box.loadSubtitles(paths); });
}

void ZQPlayerEngineBox::downloadSubtitle(SubtitleLoader& loader) {
  auto directory = ZQPreference::defaults().stringForKey(loader.kPrefKeySubtitleLocation());
  if (!directory) directory = ZQFileManager::documentsSubdirectory("subtitle");
  if (player_) player_->downloadSubtitle(*directory);
}

void ZQPlayerEngineBox::setSubtitleDelay(SubtitleBox& subtitleBox) {
  if (player_) player_->setSubtitleDelay(subtitleBox.panelDelayValue().value_or(0));
}
