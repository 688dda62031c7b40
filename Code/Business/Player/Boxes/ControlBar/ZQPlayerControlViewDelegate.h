#pragma once
// The nine actions of the control-bar view, in the order the view knows them; the control-bar
// box of the same window answers them. The view holds its delegate weakly.
#include <cstdint>
#include <optional>

class ZQPlayerControlViewDelegate {
 public:
  virtual ~ZQPlayerControlViewDelegate() = default;
  // pause is true when the play button is off after the click.
  virtual void playButtonClicked(bool pause) = 0;
  virtual void stopButtonClicked() = 0;
  virtual void volumeButtonClicked(bool isOn) = 0;
  // The bar's value, 0...100.
  virtual void volumeBarChanged(int32_t value) = 0;
  // The target time in ms.
  virtual void progressBarChanged(int64_t ms) = 0;
  virtual void updateHDR(std::optional<bool> on) = 0;
  virtual void updateFrameInterpolation(std::optional<bool> on) = 0;
  virtual void forwardButtonClicked() = 0;
  virtual void backwardButtonClicked() = 0;
};
