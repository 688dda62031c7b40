// Full-screen and window-size arithmetic.
#include "Business/Player/Boxes/FullScreen/ZQPlayerFullScreenRules.h"

#include <cmath>

namespace ZQPlayerFullScreenRules {

KeyAction keyAction(const std::vector<std::uint16_t>& keyCodes) {
  using Codes = std::vector<std::uint16_t>;
  if (keyCodes == Codes{53}) return KeyAction::exitFullScreen;
  if (keyCodes == Codes{55, 36}) return KeyAction::enterFullScreen;
  if (keyCodes == Codes{55, 24}) return KeyAction::grow;
  if (keyCodes == Codes{55, 27}) return KeyAction::shrink;
  return KeyAction::none;
}

std::optional<double> aspectOf(const QSizeF& size) {
  if (!(size.width() > 0) || !(size.height() > 0)) return std::nullopt;
  const double aspect = size.width() / size.height();
  if (!std::isfinite(aspect)) return std::nullopt;
  return aspect;
}

std::optional<QSizeF> coveringSize(double aspect, const QSizeF& bounds) {
  const auto boundsAspect = aspectOf(bounds);
  if (!boundsAspect || !(aspect > 0) || !std::isfinite(aspect)) return std::nullopt;
  if (aspect > *boundsAspect) return QSizeF(bounds.height() * aspect, bounds.height());
  return QSizeF(bounds.width(), bounds.width() / aspect);
}

SizeLimits sizeLimits(const QSizeF& size, const QSizeF& windowMinSize, const QSizeF& screen) {
  SizeLimits limits;
  const auto aspect = aspectOf(size);
  limits.minSize = windowMinSize;
  if (aspect) {
    if (auto covering = coveringSize(*aspect, windowMinSize)) limits.minSize = *covering;
  }
  if (size.width() < screen.width() && size.height() < screen.height()) {
    limits.maxSize = screen;
    if (aspect) {
      if (auto covering = coveringSize(*aspect, screen)) limits.maxSize = *covering;
    }
  } else {
    limits.maxSize = size;
  }
  return limits;
}

double evenHeight(double height, double oldHeight) {
  const double change = std::trunc(height - oldHeight);
  return height - std::fmod(change, 2.0);
}

QRectF centredFrame(const QRectF& frame, const QSizeF& size) {
  const QPointF origin(frame.x() - (size.width() - frame.width()) / 2, frame.y() - (size.height() - frame.height()) / 2);
  return QRectF(origin, size);
}

std::optional<QRectF> scaledWindowFrame(const QRectF& frame, double step, double aspect,
                                        const std::optional<QSizeF>& minSize, const std::optional<QSizeF>& maxSize) {
  if (!minSize || !maxSize) return std::nullopt;
  if (!(aspect > 0) || !std::isfinite(aspect) || !std::isfinite(step)) return std::nullopt;
  const double width = frame.width() + 2 * std::floor(step * frame.width());
  const double height = evenHeight(std::ceil(width / aspect), frame.height());
  QSizeF size(width, height);
  if (!(width <= maxSize->width() && height <= maxSize->height())) size = *maxSize;
  if (!(size.width() >= minSize->width() && size.height() >= minSize->height())) size = *minSize;
  return centredFrame(frame, size);
}

QSizeF adaptedWindowSize(const QSizeF& frame, double aspect, bool fullScreen, const QSizeF& screen,
                         const QSizeF& windowMinSize) {
  const double width = fullScreen ? screen.width() : frame.width();
  const double height = aspect > 0 && std::isfinite(aspect) ? evenHeight(std::ceil(width / aspect), frame.height()) : 0;
  QSizeF size;
  if (width <= screen.width() && height <= screen.height() && width > 0 && height > 0) {
    size = QSizeF(width, height);
  } else if (!(width > 0) || !(height > 0)) {
    size = screen;
  } else {
    const double a = width / height;
    const auto screenAspect = aspectOf(screen);
    if (!screenAspect) {
      size = screen;
    } else if (*screenAspect > a) {
      size = QSizeF(screen.height() * a, screen.height());
    } else {
      size = QSizeF(screen.width(), screen.width() / a);
    }
  }
  if (size.width() >= windowMinSize.width() && size.height() >= windowMinSize.height()) return size;
  const auto g = aspectOf(size);
  if (!g) return windowMinSize;
  // A strip whose covering size would pass the screen keeps to the screen; the picture is letterboxed.
  return coveringSize(*g, windowMinSize).value_or(size).boundedTo(screen.expandedTo(windowMinSize));
}

bool aspectChanged(double stored, double candidate) {
  return std::fabs(std::round(stored * 100) - std::round(candidate * 100)) > 1;
}

}  // namespace ZQPlayerFullScreenRules
