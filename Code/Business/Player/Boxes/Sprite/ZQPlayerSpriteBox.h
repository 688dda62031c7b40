#pragma once
// The thumbnail that follows the pointer over the progress bar: each hover in the bar's band
// (throttled to one per 40 ms) asks the engine for the picture of the pointed time, and shows
// the newest answer above the bar with the time in its corner and a dot on the bar.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/Sprite/ZQPlayerSpritesView.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerSpritesInterface.h"
#include "Foundation/Util/Timing/Throttle.h"

class ZQPlayerSpriteBox : public ZQPlayerBaseBox,
                          public ZQPlayerSpritesInterface,
                          public ZQPlayerEngineBoxEvent,
                          public ZQPlayerHardwareEvent,
                          public ZQPlayerWindowEvent {
 public:
  static constexpr int32_t spriteImageId = 17263891;
  static constexpr int64_t kThrottleMs = 40;
  static constexpr double kBandBottom = 35;
  static constexpr double kBandTop = 57;
  static constexpr int kDotBottom = 42;
  static constexpr int kPreviewBottom = 70;
  static constexpr const char* kEnableKey = "enableSpriteKey";

  ZQPlayerSpriteBox();
  ~ZQPlayerSpriteBox() override;
  std::string className() const override { return "ZQPlayerSpriteBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxDidLoad() override;

  // --- The rules, in the controls layer's coordinates with y measured up from its bottom ---
  static bool inBand(double x, double yFromBottom, double width, double margin);
  // The preview's centre, kept so that the whole picture stays inside the band.
  static double clampedCentre(double x, double width, double imageWidth, double margin);
  // Thousandths of the medium asked of the engine, and the time in ms under the pointer.
  static int32_t requestPosition(double x, double width, double margin);
  static int64_t spriteTimeAt(double x, double width, double margin, int64_t duration);

  void setupViews();
  // A hover at a point of the controls layer (top-left origin) of that layer's size.
  void updateSprite(const QPointF& point, const QSize& layer, int64_t duration);
  void showImage(const QImage& image);

  // ZQPlayerSpritesInterface
  void hideSprite() override;
  int64_t currentSpriteTime() override { return spriteTime_; }
  // ZQPlayerEngineBoxEvent
  void onPlayerSourceWillChanged() override { isLoadFile_ = true; }
  void onPlayerDidStopWithFail(bool fail) override;
  void onVideoThumbnailResponseWithImage(const Corvex::CXImagePtr& image, int32_t id) override;
  // ZQPlayerHardwareEvent
  void mouseMovedWith(QMouseEvent& event) override;
  // ZQPlayerWindowEvent
  void playerWindowWillResize(QWidget* window, const QSize& size) override { hideSprite(); }

  ZQPlayerSpritesView* snapView() const { return snapView_; }
  ZQPlayerSpriteDot* dotView() const { return dotView_; }
  bool isLoadFile() const { return isLoadFile_; }
  bool spriteValid() const { return spriteValid_; }
  double offsetX() const { return offsetX_; }
  double imageWidth() const { return imageWidth_; }
  double margin() const { return margin_; }

 private:
  void layoutSprite(double x, const QSize& layer);
  void hideViews();
  void handleThumbnail(const Corvex::CXImagePtr& image);

  QPointer<ZQPlayerSpritesView> snapView_;
  bool isLoadFile_ = false;
  double offsetX_ = -1;
  std::unique_ptr<Throttle> snapThrottle_;
  QPointer<ZQPlayerSpriteDot> dotView_;
  double imageWidth_ = ZQPlayerSpritesView::kInitialWidth;
  double margin_ = 10;
  bool spriteValid_ = false;
  int64_t spriteTime_ = -1;
};
