#pragma once
// One player window for the speed tests: a recording engine box whose engine object is the engine
// fake, the real facade, input hub, volume box and control bar, and the speed box, all on the real
// bus; the speed keys of the preference store are set or cleared by the test.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"
#include "Business/Player/Boxes/Speed/ZQPlayerSpeedBox.h"
#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedViewController.h"
#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"

// Sets a key of the preference store; none removes it.
void storePreference(const std::string& key, const std::optional<zq::platform::DefaultsValue>& value);
// The three speed keys at once: default (speed x 10), step text and snapping type.
void storeSpeedPreferences(std::optional<double> defaultTimesTen, std::optional<std::string> step,
                           std::optional<int64_t> speedType);

struct SpeedWindow {
  SpeedWindow();

  // Every speed the engine object was given, as "%.2f" texts, in order.
  std::vector<std::string> speedsHeard() const;
  void forgetHeard();
  // A key press as the input hub hands it on; whether a listener took it.
  bool press(const ZQPlayerHardwareEvent::KeyCodes& keyCodes);
  // A plain wheel event through the input hub, in points.
  void wheel(int pixelY);
  // One trackpad gesture through the input hub, in points: began, changed for each further move,
  // then ended.
  void swipe(const std::vector<QPoint>& moves);
  // A medium opened and reported: running, header, prepared.
  void prepare();
  void stop();
  void openPopover();

  ControlTestWindow window;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerHardwareBox> hub;
  std::shared_ptr<ZQPlayerVolumeBox> volume;
  std::shared_ptr<ZQPlayerControlViewBox> bar;
  std::shared_ptr<ZQPlayerSpeedBox> box;
};
