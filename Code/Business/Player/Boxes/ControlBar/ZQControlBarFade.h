#pragma once
// Alpha fades of the control bar's views: 0.25 s; a view is set hidden only when its fade-out
// ends, and shown (hidden flag cleared) when its fade-in ends.
class QWidget;

namespace ZQControlBarFade {
void fade(QWidget* view, bool hidden);
// The hidden-animated form: nothing to do when the view is already in that state.
void setHiddenAnimated(QWidget* view, bool hidden);
// At once, without a fade; a fade under way is dropped and the view is drawn fully opaque.
void setHidden(QWidget* view, bool hidden);
}  // namespace ZQControlBarFade
