#pragma once
// The arithmetic of full screen and window sizes, as pure functions: the keys, the size limits
// that keep the video's aspect, a scale step, the size that fits a new video, and when a new
// window shape changes the stored aspect. Every division is guarded: a zero side gives the
// documented fall-back instead of an infinite or undefined size.
#include <cstdint>
#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>

namespace ZQPlayerFullScreenRules {

enum class KeyAction { none, exitFullScreen, enterFullScreen, grow, shrink };
// [53] Esc, [55, 36] Cmd+Return, [55, 24] Cmd+=, [55, 27] Cmd+-; any other list: none.
KeyAction keyAction(const std::vector<std::uint16_t>& keyCodes);

// Width over height; none for a zero or unusable side.
std::optional<double> aspectOf(const QSizeF& size);

// The smallest size of the aspect that covers bounds; none when it cannot be formed.
std::optional<QSizeF> coveringSize(double aspect, const QSizeF& bounds);

struct SizeLimits {
  QSizeF minSize;
  QSizeF maxSize;
};
// From a video (or window) size, the window's minimum size and the screen size.
SizeLimits sizeLimits(const QSizeF& size, const QSizeF& windowMinSize, const QSizeF& screen);

// The height that keeps the change against the old height even: an odd change moves one point
// toward no change.
double evenHeight(double height, double oldHeight);

// One scale step d of a frame at the aspect, within the limits, keeping the centre; none
// without limits or a usable aspect.
std::optional<QRectF> scaledWindowFrame(const QRectF& frame, double step, double aspect,
                                        const std::optional<QSizeF>& minSize, const std::optional<QSizeF>& maxSize);

// The window size for a video of that aspect: the frame's width (the screen's in full screen),
// fitted to the screen and covering the window's minimum size.
QSizeF adaptedWindowSize(const QSizeF& frame, double aspect, bool fullScreen, const QSizeF& screen,
                         const QSizeF& windowMinSize);

// The frame of that size with the same centre as the old one.
QRectF centredFrame(const QRectF& frame, const QSizeF& size);

// Whether a new aspect differs from the stored one by more than 1 in hundredths (each times 100,
// rounded half away from zero).
bool aspectChanged(double stored, double candidate);

}  // namespace ZQPlayerFullScreenRules
