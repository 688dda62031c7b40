#pragma once
// The title of an audio track in the context menu and the audio tab: the language's name and
// the track's own title, or else a numbered fall-back with codec, rate and layout.
#include <cstdint>
#include <functional>
#include <string>

#include "Corvex/CXTypes.h"

class ZQPlayerAudioTrackTitleGenerator {
 public:
  ZQPlayerAudioTrackTitleGenerator() = delete;

  // Where the names come from; by default the engine framework's own tables.
  struct Names {
    std::function<std::string(const std::string&)> englishFullname;
    std::function<std::string(int32_t)> codecNameFromId;
    std::function<std::string(int32_t)> channelLayoutName;
  };
  static Names engineNames();

  // index is the track's 0-based place in the list.
  static std::string title(const Corvex::CXAudioTrack& track, int index);
  static std::string title(const Corvex::CXAudioTrack& track, int index, const Names& names);
};
