// Text field look, its own drawing while not being edited, and the coloured insertion point.
#include "Foundation/UIKit/TextField/ZQTextField.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include "Foundation/UIKit/Label/ZQVerticallyCenteredTextFieldCell.h"
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
// Hides the platform caret so that the field can draw one in its own colour.
class NoCaretStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    if (m == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(m, o, w);
  }
};
}  // namespace

ZQTextField::ZQTextField(QWidget* parent) : QLineEdit(parent) {
  ZQEndEditingOnClickOutside::install();
  setFrame(false);
  setAutoFillBackground(false);
  setFont(ZQUIKitStyle::systemFont(12));
  style_.font = font();
  style_.color = Qt::white;
  style_.maximumNumberOfLines = 1;
  style_.lineBreakMode = ZQLineBreakMode::TruncatingTail;
  applyPalette();
}

void ZQTextField::applyPalette() {
  QPalette pal = palette();
  pal.setColor(QPalette::Text, style_.color);
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Window, Qt::transparent);
  setPalette(pal);
}

void ZQTextField::setText(const std::optional<QString>& text) {
  text_ = text;
  QLineEdit::setText(text.value_or(QString()));
}

void ZQTextField::setEditable(bool on) {
  editable_ = on;
  setReadOnly(!on);
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  if (!on && hasFocus()) clearFocus();
  update();
}

void ZQTextField::setTextColor(const QColor& c) { style_.color = c; applyPalette(); update(); }
void ZQTextField::setTextAlignment(Qt::Alignment a) { style_.alignment = a; setAlignment(a | Qt::AlignVCenter); }
void ZQTextField::setMaximumNumberOfLines(int n) { style_.maximumNumberOfLines = n; update(); }
void ZQTextField::setLineBreakMode(ZQLineBreakMode m) { style_.lineBreakMode = m; update(); }
void ZQTextField::setTruncatesLastVisibleLine(bool on) { style_.truncatesLastVisibleLine = on; update(); }

bool ZQTextField::isTruncated() const {
  return ZQTextLayout::layout(stringValue(), style_, displayRect().width()).truncated;
}

void ZQTextField::setInsertionPointColor(const QColor& c) {
  insertionColor_ = c;
  if (c.isValid()) {
    auto* proxy = new NoCaretStyle;
    proxy->setParent(this);
    setStyle(proxy);
  }
  update();
}

bool ZQTextField::showsOwnDrawing() const { return !(editable_ && hasFocus()); }

QRectF ZQTextField::displayRect() const {
  const QRectF inner = QRectF(rect()).adjusted(2, 0, -2, 0);
  if (style_.maximumNumberOfLines != 1) return inner;
  return ZQVerticallyCenteredTextFieldCell::titleRectForBounds(inner, ZQTextLayout::lineHeight(style_.font));
}

void ZQTextField::paintEvent(QPaintEvent* e) {
  if (!showsOwnDrawing()) {
    QLineEdit::paintEvent(e);
    if (insertionColor_.isValid() && blinkOn_ && !hasSelectedText()) {
      QPainter p(this);
      const QRect caret = cursorRect();
      p.fillRect(QRect(caret.center().x(), caret.top(), 1, caret.height()), insertionColor_);
    }
    return;
  }
  QPainter p(this);
  if (stringValue().isEmpty() && !placeholderText().isEmpty()) {
    // An empty field shows its placeholder, in the placeholder colour.
    auto placeholder = style_;
    placeholder.color = palette().color(QPalette::PlaceholderText);
    ZQTextLayout::draw(p, displayRect(), placeholderText(), placeholder);
    return;
  }
  ZQTextLayout::draw(p, displayRect(), stringValue(), style_);
}

void ZQTextField::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (insertionColor_.isValid() && !blinkTimer_) {
    const int flash = QApplication::cursorFlashTime();
    blinkOn_ = true;
    if (flash > 0) blinkTimer_ = startTimer(flash / 2);
  }
}

void ZQTextField::focusOutEvent(QFocusEvent* e) {
  if (blinkTimer_) killTimer(blinkTimer_);
  blinkTimer_ = 0;
  QLineEdit::focusOutEvent(e);
}

void ZQTextField::timerEvent(QTimerEvent* e) {
  if (e->timerId() == blinkTimer_) {
    blinkOn_ = !blinkOn_;
    update();
    return;
  }
  QLineEdit::timerEvent(e);
}

void ZQTextField::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) style_.font = font();
  QLineEdit::changeEvent(e);
}

bool ZQTextField::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && expansionToolTips_ && toolTip().isEmpty()) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (isTruncated()) QToolTip::showText(help->globalPos(), stringValue(), this);
    else QToolTip::hideText();
    return true;
  }
  return QLineEdit::event(e);
}
