#pragma once
// Alpha fades of views, shared by the control bar, the tool button and the wake-up of the
// controls. A view's alpha is a QGraphicsOpacityEffect made on first use.
class QWidget;

namespace ZQViewFade {
// 0.25 s; a view is set hidden only when its fade-out ends, and shown (hidden flag cleared)
// when its fade-in ends.
void fade(QWidget* view, bool hidden);
// The hidden-animated form: nothing to do when the view is already in that state, or already
// fading towards it.
void setHiddenAnimated(QWidget* view, bool hidden);
// At once, without a fade; a fade under way is dropped and the view is drawn fully opaque.
void setHidden(QWidget* view, bool hidden);

// The view's alpha without touching its hidden flag: at once with a duration of 0 ms, else
// animated (ease-out when fading out). A newer request replaces one under way.
void setAlpha(QWidget* view, double alpha, int durationMs);
// The alpha the view shows now (1 without an effect).
double alpha(const QWidget* view);
// The alpha the view is heading for: the end of a fade under way, else alpha().
double targetAlpha(const QWidget* view);
}  // namespace ZQViewFade
