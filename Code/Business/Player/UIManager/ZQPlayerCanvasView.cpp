// Aspect-fit geometry, the render view slot, the engine's render view and the frame's drawing.
#include "Business/Player/UIManager/ZQPlayerCanvasView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QDir>
#include <QHideEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSurfaceFormat>

#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/CXRenderView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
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

  bool makeCurrent() override { return canvas_ && canvas_->makeContextCurrent(); }
  void doneCurrent() override {
    if (canvas_) canvas_->doneContextCurrent();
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
      if (self->canvas_) self->canvas_->redrawPicture();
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

namespace {

// The render system draws with the 3.2 core profile into the context it borrows.
QSurfaceFormat canvasFormat() {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setVersion(3, 2);
  format.setProfile(QSurfaceFormat::CoreProfile);
  return format;
}

constexpr unsigned int kPackInvertMesa = 0x8758;  // GL_PACK_INVERT_MESA: rows read top down

// Whether the machine has a GPU's render node. Even one this process may not open can reach EGL through
// the X server, so only its absence says there is no GPU.
bool hasRenderNode() {
  return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

}  // namespace

// GPU path: Qt composes this widget's framebuffer under the controls.
class ZQPlayerCanvasView::Surface : public QOpenGLWidget {
 public:
  explicit Surface(ZQPlayerCanvasView* canvas) : QOpenGLWidget(canvas), canvas_(canvas) {
    setFormat(canvasFormat());
    // Pointer and drops belong to the canvas, as if the surface were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintGL() override { canvas_->drawFrame(defaultFramebufferObject()); }

 private:
  ZQPlayerCanvasView* canvas_;
};

bool ZQPlayerCanvasView::drawsOffscreen() {
  static bool offscreen = [] {
    if (const char* choice = std::getenv("QUORVEL_CANVAS")) {
      if (std::strcmp(choice, "gl") == 0) return false;
      if (std::strcmp(choice, "offscreen") == 0) return true;
    }
    // Without a GPU render node there is only the software rasteriser: no need to load it to ask.
    if (!hasRenderNode()) {
      ZQLog::log(2, "ZQPlayerCanvasView", "no GPU render node: frames are painted as images");
      return true;
    }
    QOpenGLContext context;
    context.setFormat(canvasFormat());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const bool software = Corvex::isSoftwareRasteriser(renderer);
    ZQLog::log(2, "ZQPlayerCanvasView", std::string("renderer ") + (renderer ? renderer : "?") +
                                            (software ? ": frames are read back and painted as images"
                                                      : ": frames are composed by OpenGL"));
    context.doneCurrent();
    return software;
  }();
  return offscreen;
}

ZQPlayerCanvasView::ZQPlayerCanvasView(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the background or the frame image; nothing behind needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Hidden until the engine box paints it: an OpenGL surface cannot let the backdrop through.
  setVisible(false);
}

// The GL driver, its threads and the surface are made with the first picture: a sound never needs them.
void ZQPlayerCanvasView::ensureDrawing() {
  if (drawingChosen_) return;
  drawingChosen_ = true;
  if (drawsOffscreen()) return;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  surface_ = new Surface(this);
  surface_->setGeometry(rect());
  surface_->lower();
  surface_->show();
}

ZQPlayerCanvasView::~ZQPlayerCanvasView() {
  if (renderView_) {
    // The engine's GL objects live in this canvas's context: they go with it, not with the process. A canvas
    // that only drew in memory has neither.
    if ((surface_ || offscreenContext_) && makeContextCurrent()) {
      renderView_->releaseContextResources();
      doneContextCurrent();
    }
    renderView_->detach();
  }
  releaseOffscreen();
}

bool ZQPlayerCanvasView::makeContextCurrent() {
  if (!drawingChosen_) return false;
  if (surface_) {
    if (!surface_->context()) return false;
    surface_->makeCurrent();
    return surface_->context()->isValid();
  }
  if (!offscreenContext_ && !offscreenFailed_) {
    offscreenContext_ = new QOpenGLContext;
    offscreenContext_->setFormat(canvasFormat());
    offscreenSurface_ = new QOffscreenSurface;
    offscreenSurface_->setFormat(offscreenContext_->format());
    offscreenSurface_->create();
    if (!offscreenContext_->create()) {
      ZQLog::log(3, "ZQPlayerCanvasView", "no OpenGL context for the video canvas");
      offscreenFailed_ = true;
    }
  }
  if (offscreenFailed_) return false;
  return offscreenContext_->makeCurrent(offscreenSurface_);
}

void ZQPlayerCanvasView::doneContextCurrent() {
  if (surface_)
    surface_->doneCurrent();
  else if (offscreenContext_)
    offscreenContext_->doneCurrent();
}

void ZQPlayerCanvasView::releaseOffscreen() {
  if (!offscreenContext_) return;
  if (framebuffer_ && offscreenContext_->makeCurrent(offscreenSurface_)) {
    QOpenGLExtraFunctions* gl = offscreenContext_->extraFunctions();
    gl->glDeleteFramebuffers(1, &framebuffer_);
    gl->glDeleteRenderbuffers(1, &colourBuffer_);
    offscreenContext_->doneCurrent();
  }
  framebuffer_ = colourBuffer_ = 0;
  delete offscreenContext_;
  offscreenContext_ = nullptr;
  delete offscreenSurface_;
  offscreenSurface_ = nullptr;
}

void ZQPlayerCanvasView::redraw() {
  if (renderView_ && renderView_->hasPicture()) ensureDrawing();
  frameDirty_ = true;
  if (surface_) surface_->update();
  update();
}

// The engine's next picture, drawn and read back at once: only the pixels it changed are painted again, so
// the letter-box bars and the controls away from them are not composed once more for every frame.
void ZQPlayerCanvasView::redrawPicture() {
  if (renderView_ && renderView_->hasPicture()) ensureDrawing();
  QRect changed;
  // A canvas not shown (its window minimised too) draws at its next paint, as the GPU path does.
  if (surface_ || !drawingChosen_ || !renderView_ || !renderView_->isShown() || !isVisible() ||
      frame_.size() != framePixelSize() || !renderOffscreen(&changed)) {
    redraw();
    return;
  }
  frameDirty_ = false;
  if (changed.isEmpty()) return;
  const qreal scale = devicePixelRatioF();
  update(QRectF(QPointF(changed.topLeft()) / scale, QSizeF(changed.size()) / scale).toAlignedRect());
}

QRect ZQPlayerCanvasView::changedRect(const QImage& before, const QImage& after) {
  if (before.size() != after.size() || before.format() != after.format() || before.depth() != 32)
    return after.rect();
  const int width = after.width(), height = after.height();
  const size_t rowBytes = size_t(width) * 4;
  int top = 0;
  while (top < height && std::memcmp(before.constScanLine(top), after.constScanLine(top), rowBytes) == 0) ++top;
  if (top == height) return {};
  int bottom = height - 1;
  while (bottom > top && std::memcmp(before.constScanLine(bottom), after.constScanLine(bottom), rowBytes) == 0) --bottom;
  // Each row is only scanned as far as the columns already known to change.
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
    const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    int r = width - 1;
    while (r > right && a[r] == b[r]) --r;
    right = std::max(right, r);
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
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
    view->raise();
  }
  updateVideoConstraints();
}

void ZQPlayerCanvasView::updateVideoConstraints() {
  videoRect_ = aspectFitRect(videoAspect, QSizeF(size()));
  if (subview_) subview_->setGeometry(videoRect_.toAlignedRect());
  redraw();
}

void ZQPlayerCanvasView::setBackgroundColor(const QColor& color) {
  backgroundColor_ = color;
  setVisible(color.alpha() > 0);
  redraw();
}

void ZQPlayerCanvasView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (surface_) surface_->setGeometry(rect());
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
  QWidget::showEvent(event);
  if (renderView_) renderView_->setShown(true);
}

void ZQPlayerCanvasView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (renderView_) renderView_->setShown(false);
}

void ZQPlayerCanvasView::layoutRenderArea() {
  const QSizeF renderSize = subview_ ? QSizeF(subview_->size()) : videoRect_.size();
  auto engines = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(id);
  if (!engines) return;
  for (const auto& engine : *engines) engine->resize(renderSize.width(), renderSize.height());
}

void ZQPlayerCanvasView::drawFrame(unsigned int framebuffer) {
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  gl->glClearColor(backgroundColor_.redF(), backgroundColor_.greenF(), backgroundColor_.blueF(),
                   backgroundColor_.alphaF());
  gl->glClear(GL_COLOR_BUFFER_BIT);
  if (!renderView_) return;
  renderView_->setFramebuffer(framebuffer);
  renderView_->draw();
}

QSize ZQPlayerCanvasView::framePixelSize() const {
  const qreal scale = devicePixelRatioF();
  return QSize(std::max(1, int(width() * scale)), std::max(1, int(height() * scale)));
}

bool ZQPlayerCanvasView::renderOffscreen(QRect* changed) {
  const QSize pixels = framePixelSize();
  // Into the second image, so that the last frame is there to compare with.
  if (back_.size() != pixels) {
    back_ = QImage(pixels, QImage::Format_RGB32);
    back_.setDevicePixelRatio(devicePixelRatioF());
  }
  if (!drawInMemory() && !readBackFrame()) return false;
  if (changed) *changed = changedRect(frame_, back_);
  std::swap(frame_, back_);
  return true;
}

// Most pictures are scaled into the image by the engine without any GL: no context, no shading.
bool ZQPlayerCanvasView::drawInMemory() {
  if (!renderView_) {
    back_.fill(backgroundColor_);
    return true;
  }
  Corvex::CXImageTarget target;
  target.bits = back_.bits();
  target.width = back_.width();
  target.height = back_.height();
  target.stride = int(back_.bytesPerLine());
  switch (renderView_->drawImage(target)) {
    case Corvex::CXImageDraw::Drawn:
      return true;
    case Corvex::CXImageDraw::NothingToDraw:
      back_.fill(backgroundColor_);
      return true;
    case Corvex::CXImageDraw::NeedsContext:
      break;
  }
  return false;
}

bool ZQPlayerCanvasView::readBackFrame() {
  const QSize pixels = back_.size();
  if (!makeContextCurrent()) return false;
  QOpenGLExtraFunctions* gl = offscreenContext_->extraFunctions();
  if (!framebuffer_ || framebufferSize_ != pixels) {
    if (!framebuffer_) {
      gl->glGenFramebuffers(1, &framebuffer_);
      gl->glGenRenderbuffers(1, &colourBuffer_);
      packInvert_ = offscreenContext_->hasExtension("GL_MESA_pack_invert");
    }
    gl->glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, pixels.width(), pixels.height());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      ZQLog::log(3, "ZQPlayerCanvasView", "the video canvas's framebuffer is incomplete");
      doneContextCurrent();
      return false;
    }
    framebufferSize_ = pixels;
  }
  gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl->glViewport(0, 0, pixels.width(), pixels.height());
  drawFrame(framebuffer_);
  // The framebuffer's rows run bottom up; read them top down where the driver can.
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl->glPixelStorei(GL_PACK_ROW_LENGTH, int(back_.bytesPerLine() / 4));
  if (packInvert_) gl->glPixelStorei(kPackInvertMesa, 1);
  gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_BGRA, GL_UNSIGNED_BYTE, back_.bits());
  if (packInvert_) gl->glPixelStorei(kPackInvertMesa, 0);
  gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  doneContextCurrent();
  if (!packInvert_) back_.mirror(false, true);
  return true;
}

bool ZQPlayerCanvasView::frameReady() {
  if (!drawingChosen_) return false;
  // Paints of the controls above reuse the last frame; only the engine's redraws draw a new one.
  if ((frameDirty_ || frame_.size() != framePixelSize()) && renderOffscreen()) frameDirty_ = false;
  return !frame_.isNull() && frame_.size() == framePixelSize();
}

void ZQPlayerCanvasView::paintEvent(QPaintEvent* event) {
  if (surface_) return;
  QPainter painter(this);
  if (!frameReady()) {
    painter.fillRect(event->rect(), backgroundColor_);
    return;
  }
  const qreal scale = devicePixelRatioF();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(event->rect(), frame_, QRectF(QPointF(event->rect().topLeft()) * scale,
                                                  QSizeF(event->rect().size()) * scale));
}

QImage ZQPlayerCanvasView::grabFrame() {
  if (surface_) return surface_->grabFramebuffer();
  if (!drawingChosen_) {
    QImage background(framePixelSize(), QImage::Format_RGB32);
    background.setDevicePixelRatio(devicePixelRatioF());
    background.fill(backgroundColor_);
    return background;
  }
  frameReady();
  return frame_;
}
