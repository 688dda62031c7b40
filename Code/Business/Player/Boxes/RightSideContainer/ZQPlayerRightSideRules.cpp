// The right-side panel's width, geometry and button rules.
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"

#include <algorithm>

#include "Platform/Geometry/ZQAnchor.h"

namespace ZQPlayerRightSideRules {

using zq::geometry::Anchors;

std::string widthKey(const std::string& viewIdentifier) { return "k" + viewIdentifier + "ViewWidthKey"; }

double clampOnShow(double width, double windowWidth) {
  return std::min({kMaxWidth, windowWidth * 2 / 3, std::max(width, kShowMinWidth)});
}

double clampOnDrag(double width, double minViewWidth, double windowWidth) {
  return std::min({kMaxWidth, windowWidth * 2 / 3, std::max(minViewWidth, width)});
}

double dragWidth(double windowWidth, double pointerX) { return windowWidth - pointerX - kDragEdgeOffset; }

QRectF contentViewRect(const QRectF& flipRect, double viewWidth, double rightConstant) {
  // A positive constant moves the right edge outwards, that is a negative inset.
  return Anchors().top(0).bottom(kBottomInset).right(-rightConstant).width(viewWidth).resolve(flipRect);
}

QRectF entranceRestRect(const QRectF& attachRect) {
  return Anchors().right(0).centerY(-kEntranceCentreLift).width(kButtonWidth).height(kEntranceHeight).resolve(attachRect);
}

QRectF entranceFollowingRect(const QRectF& viewRect, const QRectF& attachRect) {
  const QRectF rest = entranceRestRect(attachRect);
  return QRectF(viewRect.left() - kButtonWidth, rest.top(), kButtonWidth, kEntranceHeight);
}

QRectF downloadRect(const QRectF& entranceRect) {
  return QRectF(entranceRect.right() - kButtonWidth, entranceRect.bottom(), kButtonWidth, kDownloadHeight);
}

QRectF resizeStrip(const QRectF& viewFrame) {
  return QRectF(viewFrame.left() - kResizeStripWidth, viewFrame.top(), kResizeStripWidth, viewFrame.height());
}

bool containsHalfOpen(const QRectF& rect, const QPointF& p) {
  return p.x() >= rect.left() && p.x() < rect.left() + rect.width() && p.y() >= rect.top() &&
         p.y() < rect.top() + rect.height();
}

bool isOnResizeSide(double x, double windowWidth, double viewWidth) {
  return x >= windowWidth - viewWidth - kResizeStripWidth;
}

EntranceImages entranceImages(bool showing, const std::optional<std::string>& currentIdentifier) {
  EntranceImages images;
  if (!showing) {
    images.entrance = kEntranceImage;
    images.download = kDownloadImage;
    return images;
  }
  if (!currentIdentifier) return images;
  if (*currentIdentifier == kBTTaskListIdentifier) images.download = kDownloadSelectedImage;
  if (*currentIdentifier == kPlayListIdentifier) images.entrance = kEntranceSelectedImage;
  return images;
}

ButtonAction buttonAction(const std::string& buttonIdentifier, bool registered, bool registeredIsShowing,
                          const std::optional<std::string>& currentIdentifier) {
  if (!registered) return ButtonAction::None;
  if (!currentIdentifier) return ButtonAction::ShowAnimated;
  if (*currentIdentifier != buttonIdentifier) return ButtonAction::ShowAtOnce;
  return registeredIsShowing ? ButtonAction::HideAnimated : ButtonAction::ShowAnimated;
}

}  // namespace ZQPlayerRightSideRules
