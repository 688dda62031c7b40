// Aspect-fit geometry, the render view slot, the engine's render view and the frame's drawing.
#include "Business/Player/UIManager/ZQPlayerCanvasView.h"

#include <atomic>
#include <cmath>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>

#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/CXRenderView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Dispatch/DispatchQueue.h"

// The engine reaches the canvas only through this object: size and framebuffer are copied on
// the main thread so that any thread may read them, and redraw requests are posted to the main
// queue, at most one waiting at a time.
class ZQPlayerCanvasView::RenderView : public Corvex::CXRenderView,
                                       public std::enable_shared_from_this<ZQPlayerCanvasView::RenderView> {
 public:
  explicit RenderView(ZQPlayerCanvasView* canvas) : canvas_(canvas) {}

  // Main thread: the canvas is going away.
  void detach() { canvas_ = nullptr; }

  bool makeCurrent() override {
    if (!canvas_ || !canvas_->context()) return false;
    canvas_->makeCurrent();
    return canvas_->context()->isValid();
  }
  void doneCurrent() override {
    if (canvas_) canvas_->doneCurrent();
  }
  Corvex::CXPixelSize sizeInPixels() const override { return {width_.load(), height_.load()}; }
  unsigned int framebufferObject() const override { return framebuffer_.load(); }
  bool isShown() const override { return shown_.load(); }

  void requestRedraw() override {
    if (redrawPending_.exchange(true)) return;
    std::weak_ptr<RenderView> weak = weak_from_this();
    zq::platform::DispatchQueue::main()->async([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->redrawPending_ = false;
      if (self->canvas_) self->canvas_->update();
    });
  }

  void setPixelSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void setFramebuffer(unsigned int framebuffer) { framebuffer_ = framebuffer; }
  void setShown(bool shown) { shown_ = shown; }

 private:
  QPointer<ZQPlayerCanvasView> canvas_;
  std::atomic<int> width_{0};
  std::atomic<int> height_{0};
  std::atomic<unsigned int> framebuffer_{0};
  std::atomic<bool> redrawPending_{false};
  std::atomic<bool> shown_{false};
};

ZQPlayerCanvasView::ZQPlayerCanvasView(QWidget* parent) : QOpenGLWidget(parent) {
  // The render system draws with the 3.2 core profile into the context it borrows.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setVersion(3, 2);
  format.setProfile(QSurfaceFormat::CoreProfile);
  setFormat(format);
  // Hidden until the engine box paints it: an OpenGL surface cannot let the backdrop through.
  setVisible(false);
}

ZQPlayerCanvasView::~ZQPlayerCanvasView() {
  if (!renderView_) return;
  // The engine's GL objects live in this widget's context: they go with it, not with the process.
  if (context() && context()->isValid()) {
    makeCurrent();
    renderView_->releaseContextResources();
    doneCurrent();
  }
  renderView_->detach();
}

std::shared_ptr<Corvex::CXRenderView> ZQPlayerCanvasView::renderView() {
  if (!renderView_) {
    renderView_ = std::make_shared<RenderView>(this);
    const qreal scale = devicePixelRatioF();
    renderView_->setPixelSize(int(width() * scale), int(height() * scale));
    renderView_->setShown(isVisible());
  }
  return renderView_;
}

QRectF ZQPlayerCanvasView::aspectFitRect(double aspect, const QSizeF& bounds) {
  const double width = std::max(0.0, bounds.width());
  const double height = std::max(0.0, bounds.height());
  if (!std::isfinite(aspect) || aspect <= 0) return QRectF(0, 0, width, height);
  double fitWidth = width;
  double fitHeight = width / aspect;
  if (fitHeight > height) {
    fitHeight = height;
    fitWidth = height * aspect;
  }
  return QRectF((width - fitWidth) / 2, (height - fitHeight) / 2, fitWidth, fitHeight);
}

QRectF ZQPlayerCanvasView::aspectFitRect(const QSizeF& videoSize, const QSizeF& bounds) {
  const double aspect = videoSize.height() > 0 ? videoSize.width() / videoSize.height() : 0;
  return aspectFitRect(aspect, bounds);
}

void ZQPlayerCanvasView::addSubview(QWidget* view) {
  if (subview_ && subview_ != view) {
    subview_->hide();
    subview_->deleteLater();
  }
  subview_ = view;
  if (view) {
    view->setParent(this);
    view->show();
  }
  updateVideoConstraints();
}

void ZQPlayerCanvasView::updateVideoConstraints() {
  videoRect_ = aspectFitRect(videoAspect, QSizeF(size()));
  if (subview_) subview_->setGeometry(videoRect_.toAlignedRect());
  update();
}

void ZQPlayerCanvasView::setBackgroundColor(const QColor& color) {
  backgroundColor_ = color;
  setVisible(color.alpha() > 0);
  update();
}

void ZQPlayerCanvasView::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  if (renderView_) {
    const qreal scale = devicePixelRatioF();
    renderView_->setPixelSize(int(width() * scale), int(height() * scale));
  }
  updateVideoConstraints();
  layoutRenderArea();
}

// Shown and hidden with the canvas, and with its window when it is minimised or restored: a hidden canvas
// does not paint, so the engine does not wait for it to draw a first picture.
void ZQPlayerCanvasView::showEvent(QShowEvent* event) {
  QOpenGLWidget::showEvent(event);
  if (renderView_) renderView_->setShown(true);
}

void ZQPlayerCanvasView::hideEvent(QHideEvent* event) {
  QOpenGLWidget::hideEvent(event);
  if (renderView_) renderView_->setShown(false);
}

void ZQPlayerCanvasView::layoutRenderArea() {
  const QSizeF renderSize = subview_ ? QSizeF(subview_->size()) : videoRect_.size();
  auto engines = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(id);
  if (!engines) return;
  for (const auto& engine : *engines) engine->resize(renderSize.width(), renderSize.height());
}

void ZQPlayerCanvasView::initializeGL() {}

void ZQPlayerCanvasView::paintGL() { drawFrame(); }

void ZQPlayerCanvasView::drawFrame() {
  QOpenGLFunctions* gl = context()->functions();
  gl->glClearColor(backgroundColor_.redF(), backgroundColor_.greenF(), backgroundColor_.blueF(),
                   backgroundColor_.alphaF());
  gl->glClear(GL_COLOR_BUFFER_BIT);
  if (!renderView_) return;
  renderView_->setFramebuffer(defaultFramebufferObject());
  renderView_->draw();
}
