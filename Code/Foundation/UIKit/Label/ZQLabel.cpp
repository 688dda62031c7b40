// Label drawing through the kit's text layout; hit-testing through the transparent-for-mouse flag.
#include "Foundation/UIKit/Label/ZQLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

#include "Foundation/UIKit/Label/ZQVerticallyCenteredTextFieldCell.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQLabel::ZQLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setFocusPolicy(Qt::NoFocus);
  setFont(ZQUIKitStyle::systemFont(12));
  style_.font = font();
  style_.color = Qt::white;
  style_.maximumNumberOfLines = 1;
  style_.lineBreakMode = ZQLineBreakMode::TruncatingTail;
}

void ZQLabel::setText(const std::optional<QString>& text) {
  text_ = text;
  setStringValue(text.value_or(QString()));
}

void ZQLabel::setStringValue(const QString& s) {
  string_ = s;
  updateGeometry();
  update();
}

void ZQLabel::setUserInteractionEnabled(bool on) {
  isUserInteractionEnabled_ = on;
  setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void ZQLabel::setTextColor(const QColor& c) { style_.color = c; update(); }
void ZQLabel::setAlignment(Qt::Alignment a) { style_.alignment = a; update(); }
void ZQLabel::setMaximumNumberOfLines(int n) { style_.maximumNumberOfLines = n; updateGeometry(); update(); }
void ZQLabel::setLineBreakMode(ZQLineBreakMode m) { style_.lineBreakMode = m; updateGeometry(); update(); }
void ZQLabel::setTruncatesLastVisibleLine(bool on) { style_.truncatesLastVisibleLine = on; update(); }
void ZQLabel::setFirstLineHeadIndent(qreal indent) {
  style_.firstLineHeadIndent = indent;
  updateGeometry();
  update();
}

bool ZQLabel::isTruncated() const { return ZQTextLayout::layout(string_, style_, width()).truncated; }

QSize ZQLabel::sizeHint() const {
  const QSizeF one = ZQTextLayout::oneLineSize(string_, style_.font);
  return QSize(qCeil(one.width() + style_.firstLineHeadIndent) + 1, qCeil(one.height()));
}

int ZQLabel::heightForWidth(int width) const {
  if (style_.maximumNumberOfLines == 1) return QWidget::heightForWidth(width);
  return qCeil(ZQTextLayout::height(string_, style_, width));
}

QRectF ZQLabel::textRect() const {
  const QRectF bounds = rect();
  if (style_.maximumNumberOfLines != 1) return bounds;
  return ZQVerticallyCenteredTextFieldCell::titleRectForBounds(bounds, ZQTextLayout::lineHeight(style_.font));
}

void ZQLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ZQTextLayout::draw(p, textRect(), string_, style_);
}

void ZQLabel::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) {
    style_.font = font();
    updateGeometry();
  }
  QWidget::changeEvent(e);
}

bool ZQLabel::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && expansionToolTips_ && toolTip().isEmpty()) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (isTruncated()) QToolTip::showText(help->globalPos(), string_, this);
    else QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}
