#pragma once
// The audio-track box of one player window: the medium's audio tracks and the engine's current
// one, shown in the "audiotrack" entry of the context menu and in the audio tab of the
// media-settings panel; the tab's delay and channel choice go to the window's engines.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackMediaSettingView.h"
#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"

class ZQPlayerAudioTrackBox : public ZQPlayerBaseBox,
                              public ZQPlayerEngineBoxEvent,
                              public ZQPlayerAudioTrackMediaSettingViewDelegate {
 public:
  static constexpr const char* kMenuID = "audiotrack";
  static constexpr int kMenuPriority = 5000;
  static constexpr int kTabPriority = 1;

  ZQPlayerAudioTrackBox();
  ~ZQPlayerAudioTrackBox() override;
  std::string className() const override { return "ZQPlayerAudioTrackBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerAudioTracksUpdated(const std::vector<Corvex::CXAudioTrack>& tracks) override;
  void onPlayerAudioTrackSelected(const Corvex::CXAudioTrack& track) override;
  void onPlayerDidStopWithFail(bool fail) override;

  // ZQPlayerAudioTrackMediaSettingViewDelegate (the menu entries use selectTrack too)
  void selectTrack(const Corvex::CXAudioTrack& track) override;
  void setAudioDelay(int32_t ms) override;
  void setAudioChannelLayout(int32_t layout) override;

  // A new list: the engine is asked for its own default (else the first track), nothing for
  // an empty list; menu and tab show the track the engine reports as current.
  void updateTracks(const std::vector<Corvex::CXAudioTrack>& tracks);
  void updateAudioMenu(const std::optional<Corvex::CXAudioTrack>& selected);
  void updateAudioPanel(const std::optional<Corvex::CXAudioTrack>& selected);
  void resetTracks();

  const std::vector<Corvex::CXAudioTrack>& tracks() const { return tracks_; }
  ZQPlayerAudioTrackMediaSettingView* mediaSettingView() const { return mediaSettingView_; }

 private:
  std::vector<Corvex::CXAudioTrack> tracks_;
  QPointer<ZQPlayerAudioTrackMediaSettingView> mediaSettingView_;
};
