#pragma once
// One player window for the volume tests: the real facade in front of a recording engine box (its
// engine object is the engine fake), the real input hub and, when asked for, the volume box, all
// on the real bus; the volume keys of the standard defaults are set or cleared by the test.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"
#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"

// The JSON text stored under a key of the standard defaults; none when the key is absent.
std::optional<std::string> storedText(const std::string& key);
// Stores the text as the data of a key; none removes the key.
void storeText(const std::string& key, const std::optional<std::string>& text);
// Both volume keys: the value's text and the switch's text.
void storeVolume(const std::optional<std::string>& value, const std::optional<std::string>& isOn);

// Also answers the volume question as the engine box does: its engine object's volume.
class VolumeEngine : public RecordingEngineBox {
 public:
  void syncVolume(const std::function<void(int32_t volume)>& setVolume) override {
    if (setVolume) setVolume(engine ? engine->volume() : 0);
  }
};

struct VolumeWindow {
  // The volume box reads the defaults as they are when the window is made.
  explicit VolumeWindow(bool withVolumeBox = true);

  // Every volume the engine object was given, in order.
  std::vector<int32_t> heard() const;
  void forgetHeard();
  // A key press as the input hub hands it on; whether a listener took it.
  bool press(const ZQPlayerHardwareEvent::KeyCodes& keyCodes);
  // A plain wheel turn through the input hub, in eighths of a degree (120 a notch).
  void wheel(int angleY);
  void wheel(int angleY, const QPoint& globalPosition);
  // One trackpad gesture through the input hub: began with the first movement, changed with the
  // others, then ended; in points, or in eighths of a degree when angle is set (as X11 reports).
  void swipe(const std::vector<QPoint>& moves, bool angle = false);

  ControlTestWindow window;
  std::shared_ptr<VolumeEngine> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerHardwareBox> hub;
  std::shared_ptr<ZQPlayerVolumeBox> box;
};

// Runs the main queue until a block posted now with the delay has run, so that work which must
// not happen has had its chance.
void runMainQueueFor(int ms);
