#pragma once
// The right-side panel's rules as pure functions: width keys, width clamps, the geometry of the
// content view and of the two edge buttons, the resize strip, and which image a button shows.
#include <QPointF>
#include <QRectF>
#include <chrono>
#include <optional>
#include <string>

namespace ZQPlayerRightSideRules {

inline constexpr double kMaxWidth = 600;
// The lower bound applied on show; an edge drag uses the view's own minimum instead.
inline constexpr double kShowMinWidth = 230;
// The panel ends this far above the bottom edge of the window.
inline constexpr double kBottomInset = 60;
inline constexpr double kResizeStripWidth = 4;
// The pointer sits this far right of the dragged edge.
inline constexpr double kDragEdgeOffset = 2;
inline constexpr double kButtonWidth = 31;
inline constexpr double kEntranceHeight = 62;
inline constexpr double kDownloadHeight = 50;
// The entrance button's centre lies this far above the controls layer's centre.
inline constexpr double kEntranceCentreLift = 31;
inline constexpr std::chrono::milliseconds kSlideDuration{250};
// A single click toggles pause again only this long after the panel changed.
inline constexpr std::chrono::milliseconds kPauseClickGuardDelay{300};

inline constexpr const char* kPlayListIdentifier = "PlayList";
inline constexpr const char* kBTTaskListIdentifier = "BTTaskList";

inline constexpr const char* kEntranceImage = "playlist_entrance";
inline constexpr const char* kEntranceSelectedImage = "playlist_entrance_sel";
inline constexpr const char* kDownloadImage = "download_entrance";
inline constexpr const char* kDownloadSelectedImage = "download_entrance_sel";

// "k" + identifier + "ViewWidthKey".
std::string widthKey(const std::string& viewIdentifier);

// On show: min(600, 2/3 of the window width, max(width, 230)); the window bound comes last.
double clampOnShow(double width, double windowWidth);
// While dragging: as on show, with the view's own minimum as the lower bound.
double clampOnDrag(double width, double minViewWidth, double windowWidth);
// The width an edge drag asks for with the pointer at x in the window.
double dragWidth(double windowWidth, double pointerX);

// The content view in the flip layer: top to 60 above the bottom, its right edge `rightConstant`
// right of the layer's right edge (0 shown, the width when parked outside).
QRectF contentViewRect(const QRectF& flipRect, double viewWidth, double rightConstant);
// The entrance button at rest, on the controls layer's right edge.
QRectF entranceRestRect(const QRectF& attachRect);
// The entrance button hanging on the left edge of the shown view.
QRectF entranceFollowingRect(const QRectF& viewRect, const QRectF& attachRect);
// The download button directly below the entrance button, right edges aligned.
QRectF downloadRect(const QRectF& entranceRect);

// The 4-point strip left of a view's frame where a press starts a resize.
QRectF resizeStrip(const QRectF& viewFrame);
// Point in rectangle with the low edges inclusive and the high edges exclusive.
bool containsHalfOpen(const QRectF& rect, const QPointF& point);
// A click on the resize strip or further right does not close a resizable view (the strip's own
// left edge included, so that a press there only starts the resize).
bool isOnResizeSide(double x, double windowWidth, double viewWidth);

// Images of the two buttons; none means "keep the current one".
struct EntranceImages {
  std::optional<std::string> entrance;
  std::optional<std::string> download;
};
EntranceImages entranceImages(bool showing, const std::optional<std::string>& currentIdentifier);

// What a click on an edge button does.
enum class ButtonAction { None, ShowAnimated, HideAnimated, ShowAtOnce };
// registered: the map holds a view for the button's identifier; registeredIsShowing: that view's
// isShowing; currentIdentifier: the current view's identifier, none without a current view.
ButtonAction buttonAction(const std::string& buttonIdentifier, bool registered, bool registeredIsShowing,
                          const std::optional<std::string>& currentIdentifier);

}  // namespace ZQPlayerRightSideRules
