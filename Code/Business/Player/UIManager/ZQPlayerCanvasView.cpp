// Aspect-fit geometry, the render view slot and the frame's drawing.
#include "Business/Player/UIManager/ZQPlayerCanvasView.h"

#include <cmath>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>

#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

ZQPlayerCanvasView::ZQPlayerCanvasView(QWidget* parent) : QOpenGLWidget(parent) {
  // Hidden until the engine box paints it: an OpenGL surface cannot let the backdrop through.
  setVisible(false);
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
  updateVideoConstraints();
  layoutRenderArea();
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
}
