#pragma once
// The Touch Bar of a player window playing a local video: elapsed time, a scrubber over a strip
// of 41 thumbnails, remaining time; a scrub pauses and mutes, seeks while the finger moves and
// once more when it lifts, then restores both. Linux has no Touch Bar, so no window ever asks for
// one: the box keeps the model and never attaches, and the strip is asked for only once attached.
#include <QImage>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySlider.h"
#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySliderCell.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"
#include "Foundation/Util/Timing/Throttle.h"

// One text item of the bar.
struct ZQTouchBarTimeLabel {
  QString text = "00:00:00";
};

// The bar as handed to a window: its identifiers and the items made for them.
struct ZQTouchBarModel {
  std::optional<std::string> customizationIdentifier;
  std::vector<std::string> defaultItemIdentifiers;
  std::vector<std::string> customizationAllowedItemIdentifiers;
};

class ZQPlayerTouchBarBox : public ZQPlayerBaseBox,
                            public ZQTouchBarPlaySliderDelegate,
                            public ZQPlayerEngineBoxEvent,
                            public ZQPlayerProgressBoxEvent {
 public:
  static constexpr const char* kPlaybackTime = "PlaybackTime";
  static constexpr const char* kSlider = "Slider";
  static constexpr const char* kRemainingTime = "RemainingTime";
  static constexpr int32_t kThumbnailHeight = 80;
  static constexpr int32_t kFirstRequestId = 10024110;
  static constexpr int kStripCount = 41;
  static constexpr int64_t kUpdateMs = 30;

  ZQPlayerTouchBarBox();
  ~ZQPlayerTouchBarBox() override;
  std::string className() const override { return "ZQPlayerTouchBarBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  ZQTouchBarModel& touchBar();
  // Makes the item of an identifier; false for an identifier the bar does not know.
  bool makeItem(const std::string& identifier);

  void attachTouchBar();
  void detachTouchBar();
  void prepareThumbnailStrip();
  void requestThumbnailStrip();
  void handleThumbnail(const QImage& image, int32_t id);
  void composeStrip();
  void scheduleUpdate();
  void updateProgress();
  double sliderTime();
  void finishSeek();

  // The positions, in thousandths, of the strip's requests in order.
  static std::vector<int32_t> stripPositions(int count);

  // ZQTouchBarPlaySliderDelegate
  void playSliderTouchesBegan() override;
  void playSliderTouchesMoved() override;
  void playSliderTouchesEnded() override;
  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerDidEnd() override { detachTouchBar(); }
  void onPlayerDidStopWithFail(bool) override { detachTouchBar(); }
  void onPlayerProgressChangedWithTime(int64_t) override { scheduleUpdate(); }
  void onVideoThumbnailResponseWithImage(const Corvex::CXImagePtr& image, int32_t id) override;
  // ZQPlayerProgressBoxEvent
  void onPlayerWillSeek(int64_t) override { scheduleUpdate(); }

  bool isAttached() const { return isAttached_; }
  std::optional<bool> isPauseBeforeSeek() const { return isPauseBeforeSeek_; }
  const std::vector<int32_t>& spriteRequestIds() const { return spriteRequestIds_; }
  const std::map<int32_t, QImage>& spriteRequestImages() const { return spriteRequestImages_; }
  std::shared_ptr<ZQTouchBarPlaySlider> touchBarPlaySlider() const { return touchBarPlaySlider_.lock(); }
  std::shared_ptr<ZQTouchBarPlaySliderCell> touchBarPlaySliderCell() const { return touchBarPlaySliderCell_.lock(); }
  std::shared_ptr<ZQTouchBarTimeLabel> playbackTimeLabel() const { return playbackTimeLabel_.lock(); }
  std::shared_ptr<ZQTouchBarTimeLabel> remainingTimeLabel() const { return remainingTimeLabel_.lock(); }

 private:
  std::optional<ZQTouchBarModel> touchBar_;
  // The items live with the bar; the box keeps them weakly, as the bar may not have made them yet.
  std::vector<std::shared_ptr<void>> items_;
  std::weak_ptr<ZQTouchBarPlaySlider> touchBarPlaySlider_;
  std::weak_ptr<ZQTouchBarPlaySliderCell> touchBarPlaySliderCell_;
  std::weak_ptr<ZQTouchBarTimeLabel> playbackTimeLabel_;
  std::weak_ptr<ZQTouchBarTimeLabel> remainingTimeLabel_;
  std::unique_ptr<Throttle> updateThrottle_;
  std::optional<bool> isPauseBeforeSeek_;
  bool isAttached_ = false;
  std::vector<int32_t> spriteRequestIds_;
  std::map<int32_t, QImage> spriteRequestImages_;
  double requestTime_ = 0;
  std::optional<std::string> mediaUrl_;
};
