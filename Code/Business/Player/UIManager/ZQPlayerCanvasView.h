#pragma once
// The video layer: the OpenGL surface the engine draws into. The video occupies the largest
// rectangle of its aspect ratio that fits, centred; the canvas stays hidden (the backdrop shows)
// until the engine box gives it a background colour. A render view handed to addSubview is kept
// in that rectangle too; the canvas owns it and holds at most one. The canvas is also the
// engine's render view: the engine draws its frame inside the canvas's paint.
#include <memory>
#include <optional>
#include <string>

#include <QColor>
#include <QOpenGLWidget>
#include <QPointer>

namespace Corvex {
class CXRenderView;
}

class ZQPlayerCanvasView : public QOpenGLWidget {
  Q_OBJECT
 public:
  static constexpr double kDefaultVideoAspect = 16.0 / 9.0;

  explicit ZQPlayerCanvasView(QWidget* parent = nullptr);
  ~ZQPlayerCanvasView() override;

  // What the engine draws through; it outlives the canvas harmlessly (then it draws nothing).
  std::shared_ptr<Corvex::CXRenderView> renderView();

  std::optional<std::string> id;
  // Width over height of the video; takes effect at the next updateVideoConstraints().
  double videoAspect = kDefaultVideoAspect;

  // Replaces the render view (the previous one is deleted) and fits the new one.
  void addSubview(QWidget* view);
  QWidget* renderSubview() const { return subview_; }
  // Re-fits the render area and the render view to videoAspect.
  void updateVideoConstraints();

  // Where the video is drawn, in the canvas's coordinates.
  QRectF videoRect() const { return videoRect_; }

  // Fills the canvas behind the video; a visible colour shows the canvas, a transparent one
  // hides it again.
  void setBackgroundColor(const QColor& color);
  QColor backgroundColor() const { return backgroundColor_; }

  // The largest rectangle of the aspect ratio inside bounds, centred. An unusable aspect
  // (zero, negative, not finite) fills the bounds.
  static QRectF aspectFitRect(double aspect, const QSizeF& bounds);
  static QRectF aspectFitRect(const QSizeF& videoSize, const QSizeF& bounds);

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The one drawing call of a frame.
  void drawFrame();
  // Tells the window's engine box the render size in points.
  void layoutRenderArea();

  QRectF videoRect_;
  QPointer<QWidget> subview_;
  QColor backgroundColor_ = Qt::transparent;
  class RenderView;
  std::shared_ptr<RenderView> renderView_;
};
