#pragma once
// The video layer: the OpenGL surface the engine draws into. The video occupies the largest
// rectangle of its aspect ratio that fits, centred; the canvas stays hidden (the backdrop shows)
// until the engine box gives it a background colour. A render view handed to addSubview is kept
// in that rectangle too; the canvas owns it and holds at most one. The canvas is also the
// engine's render view: the engine draws its frame inside the canvas's paint.
//
// Two ways to reach the screen. With a GPU the frame is drawn into a QOpenGLWidget that Qt composes
// under the controls. With a software rasteriser that composition would cost as much as the picture
// itself, so the frame is drawn into an offscreen framebuffer, read back once and painted as an image:
// Qt's raster engine then puts the controls over it at little cost.
#include <memory>
#include <optional>
#include <string>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <QPointer>

namespace Corvex {
class CXRenderView;
}

class QOpenGLContext;
class QOffscreenSurface;

class ZQPlayerCanvasView : public QWidget {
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

  // Whether canvases paint an image (drawn in memory, or read back from the software rasteriser) rather
  // than a composed OpenGL widget. Decided once per process: without a GPU render node, else from the GL
  // renderer; the environment variable QUORVEL_CANVAS ("gl" or "offscreen") overrides it.
  static bool drawsOffscreen();
  // What the canvas shows now, as the window would: the last drawn frame, or the background colour.
  QImage grabFrame();
  // The smallest rectangle holding every pixel that differs between two frames of one size (empty when
  // none does); the whole of `after` when they cannot be compared.
  static QRect changedRect(const QImage& before, const QImage& after);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class Surface;
  // The one drawing call of a frame, into the given framebuffer, context current.
  void drawFrame(unsigned int framebuffer);
  // Asks for the engine's frame to be drawn again at the next paint.
  void redraw();
  // Makes the GL surface or chooses the offscreen path, once the engine has a picture.
  void ensureDrawing();
  // The GL context the engine draws with, made current on this thread; false when there is none.
  bool makeContextCurrent();
  void doneContextCurrent();
  // The canvas's size in device pixels, at least 1 x 1.
  QSize framePixelSize() const;
  // The engine's redraw: on the offscreen path only what its picture changed is painted again.
  void redrawPicture();
  // Offscreen path: draws the frame into frame_, with the pixels that changed from the last frame in
  // *changed (device pixels); false on failure.
  bool renderOffscreen(QRect* changed = nullptr);
  // Offscreen path: the engine draws into back_ in memory; false when this frame needs the GL context.
  bool drawInMemory();
  // Offscreen path: draws into the framebuffer and reads it back into back_; false on failure.
  bool readBackFrame();
  // Offscreen path: frame_ holds the current frame at the canvas's size, drawn again if asked for.
  bool frameReady();
  void releaseOffscreen();
  // Tells the window's engine box the render size in points.
  void layoutRenderArea();

  QRectF videoRect_;
  QPointer<QWidget> subview_;
  QColor backgroundColor_ = Qt::transparent;
  class RenderView;
  std::shared_ptr<RenderView> renderView_;

  bool drawingChosen_ = false;
  Surface* surface_ = nullptr;  // GPU path
  // Offscreen path.
  QOpenGLContext* offscreenContext_ = nullptr;
  QOffscreenSurface* offscreenSurface_ = nullptr;
  unsigned int framebuffer_ = 0;
  unsigned int colourBuffer_ = 0;
  QSize framebufferSize_;
  bool offscreenFailed_ = false;
  bool frameDirty_ = true;
  bool packInvert_ = false;
  QImage frame_;
  QImage back_;  // the frame before, read over by the next one
};
