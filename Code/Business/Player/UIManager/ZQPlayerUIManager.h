#pragma once
// The layer stack of one player window, bottom to top: backdrop colour, backdrop picture, video
// canvas, the sound-only picture (hidden until a medium plays sound only), loading, snapshot,
// controls, drop layer. The window controller makes it, the content
// view controller builds the layers into its root view, boxes put their views into the layers.
#include <optional>
#include <string>

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerAudioCoverView.h"
#include "Business/Player/UIManager/ZQPlayerCanvasView.h"
#include "Business/Player/UIManager/ZQPlayerFilpLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerLayerView.h"

class ZQPlayerUIManager {
 public:
  static constexpr const char* kBackdropColor = "#0c0c10";
  // The backdrop picture reaches this far below the container's bottom edge.
  static constexpr double kBackgroundBottomOverhang = 70;
  static constexpr double kBackgroundAspect = 729.0 / 179.0;

  ZQPlayerUIManager() = default;
  ZQPlayerUIManager(const ZQPlayerUIManager&) = delete;
  ZQPlayerUIManager& operator=(const ZQPlayerUIManager&) = delete;

  std::optional<std::string> id;
  QPointer<QWidget> containerLayout;
  QPointer<ZQPlayerCanvasView> videoLayout;
  // Over the canvas while a medium plays sound only: the backdrop and the medium's cover art.
  QPointer<ZQPlayerAudioCoverView> audioCoverLayout;
  QPointer<ZQPlayerLayerView> videoLoadingLayout;
  QPointer<ZQPlayerLayerView> videoSnapshotLayout;
  QPointer<ZQPlayerAttachLayoutView> attachLayout;
  QPointer<ZQPlayerFilpLayoutView> flipLayout;
  // The frame to return to when full screen ends (kept by the window controller).
  std::optional<QRect> priorWindowedFrame;

  // Adds the seven layers to the container, each following the container's size.
  void setupLayers(QWidget* container);

  QWidget* backdropLayout() const { return backdrop_; }
  QLabel* backgroundImageView() const { return backgroundImage_; }

  // The backdrop picture's frame: centred, its bottom 70 points below the container's, as wide
  // as the picture's own width or the container's, whichever is larger, at the 729:179 aspect.
  static QRectF backgroundImageRect(const QSizeF& container, const QSizeF& imageSize);

 private:
  QPointer<QWidget> backdrop_;
  QPointer<QLabel> backgroundImage_;
};
