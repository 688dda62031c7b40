// Track titles from the track's language, title, codec, rate and layout.
#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackTitleGenerator.h"

#include <vector>

#include "Corvex/AppleCorvex.h"

ZQPlayerAudioTrackTitleGenerator::Names ZQPlayerAudioTrackTitleGenerator::engineNames() {
  return {&Corvex::AppleCorvex::englishFullname, &Corvex::AppleCorvex::codecNameFromId,
          &Corvex::AppleCorvex::channelLayoutName};
}

std::string ZQPlayerAudioTrackTitleGenerator::title(const Corvex::CXAudioTrack& track, int index) {
  return title(track, index, engineNames());
}

std::string ZQPlayerAudioTrackTitleGenerator::title(const Corvex::CXAudioTrack& track, int index, const Names& names) {
  std::vector<std::string> parts;
  if (!track.language.empty() && names.englishFullname) {
    std::string language = names.englishFullname(track.language);
    if (!language.empty()) parts.push_back(std::move(language));
  }
  if (!track.title.empty()) {
    parts.push_back(track.title);
  } else if (parts.empty()) {
    parts.push_back("Audio " + std::to_string(index + 1));
    if (names.codecNameFromId) {
      const std::string codec = names.codecNameFromId(track.codecId);
      if (!codec.empty()) {
        const std::string full = names.englishFullname ? names.englishFullname(codec) : std::string();
        if (!full.empty()) parts.push_back(full);
      }
    }
    if (track.sampleRate > 0) parts.push_back(std::to_string(track.sampleRate) + "HZ");
    if (names.channelLayoutName) {
      std::string layout = names.channelLayoutName(track.channelLayout);
      if (!layout.empty()) parts.push_back(std::move(layout));
    }
  }
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : " ") + part;
  return joined;
}
