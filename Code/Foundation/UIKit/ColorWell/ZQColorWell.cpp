// The colour well and the shared colour panel it opens.
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// The well the panel edits now; a closed or destroyed well lets go of it.
QPointer<ZQColorWell> gActiveWell;
}  // namespace

ZQColorWell::ZQColorWell(QWidget* parent) : QWidget(parent) {}

ZQColorWell::~ZQColorWell() = default;

QColorDialog* ZQColorWell::sharedPanel() {
  static QPointer<QColorDialog> panel;
  if (!panel) {
    panel = new QColorDialog();
    panel->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [](const QColor& color) {
      if (gActiveWell) gActiveWell->takeColorFromPanel(color);
    });
  }
  return panel;
}

void ZQColorWell::setColor(const QColor& color) {
  color_ = color;
  update();
}

bool ZQColorWell::isActive() const { return gActiveWell == this; }

void ZQColorWell::activate(bool) {
  // One well at a time edits the panel; the panel starts from this well's colour.
  gActiveWell = nullptr;
  QColorDialog* panel = sharedPanel();
  panel->setCurrentColor(color_);
  gActiveWell = this;
  // A transient child of the well's window: shown above it even when that window is kept on top.
  QWidget* owner = window();
  if (owner && owner != this && panel->parentWidget() != owner) {
    panel->setParent(owner, panel->windowFlags() | Qt::Dialog);
  }
  panel->show();
  panel->raise();
  panel->activateWindow();
}

void ZQColorWell::takeColorFromPanel(const QColor& color) {
  if (color == color_) return;
  setColor(color);
  if (action_) action_(this);
}

QColor ZQColorWell::shownColor() const {
  if (!isMouseDown_) return color_;
  // A shadow of level 0.2: a fifth of the way toward black, alpha kept.
  const auto toward = [](int c) { return static_cast<int>(c * 0.8 + 0.5); };
  return QColor(toward(color_.red()), toward(color_.green()), toward(color_.blue()), color_.alpha());
}

void ZQColorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal w = width();
  const qreal h = height();
  // Backdrop: white below the diagonal from the bottom-left to the top-right corner, black above.
  QPainterPath white;
  white.moveTo(0, h);
  white.lineTo(w, h);
  white.lineTo(w, 0);
  white.closeSubpath();
  QPainterPath black;
  black.moveTo(0, h);
  black.lineTo(0, 0);
  black.lineTo(w, 0);
  black.closeSubpath();
  painter.fillPath(white, Qt::white);
  painter.fillPath(black, Qt::black);
  painter.fillRect(rect(), shownColor());
}

void ZQColorWell::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  isMouseDown_ = true;
  update();
}

void ZQColorWell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isMouseDown_) return;
  isMouseDown_ = false;
  activate(true);
  update();
}
