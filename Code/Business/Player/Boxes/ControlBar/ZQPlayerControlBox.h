#pragma once
// The playback facade of a player window: holds no state and forwards every call to where the
// medium plays, deciding afresh on each call.
#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"

class ZQPlayerControlBox : public ZQPlayerBaseBox, public ZQPlayerControlBoxInterface {
 public:
  std::string className() const override { return "ZQPlayerControlBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  void play(const std::string& path, bool addToPlayList) override;
  void replay(const std::string& path) override;
  QUrl currentURL() override;
  bool isDMRActive() override;
  void updateVolume(int32_t volume) override;
  void stop(bool withFail) override;
  void seek(int64_t ms, std::optional<bool> accurate) override;
  void pausePlay(bool pause) override;
  int64_t videoTimeLength() override;
  int64_t videoNowTime() override;
  void setSeeking(bool seeking) override;
  bool isPlaying() override;
  bool isSeeking() override;
  bool isRunning() override;
};
