#pragma once
// The editable one-line field of search bars, address input and dialog texts: white system
// text of size 12 on a clear background, no border. While not being edited it shows its
// string cut at the end (or wrapped over a few lines when so configured).
#include <QColor>
#include <QLineEdit>
#include <optional>

#include "Foundation/UIKit/Text/ZQTextLayout.h"

class ZQTextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit ZQTextField(QWidget* parent = nullptr);

  // The text last set here; the user's typing changes the displayed string, not this.
  std::optional<QString> text() const { return text_; }
  void setText(const std::optional<QString>& text);
  QString stringValue() const { return QLineEdit::text(); }
  void setStringValue(const QString& s) { QLineEdit::setText(s); }

  bool isEditable() const { return editable_; }
  void setEditable(bool on);

  const ZQTextStyle& textStyle() const { return style_; }
  void setTextColor(const QColor& c);
  void setTextAlignment(Qt::Alignment a);
  void setMaximumNumberOfLines(int n);
  void setLineBreakMode(ZQLineBreakMode m);
  void setTruncatesLastVisibleLine(bool on);
  void setAllowsExpansionToolTips(bool on) { expansionToolTips_ = on; }
  bool isTruncated() const;

  // Colour of the insertion point while editing; invalid: the text colour.
  void setInsertionPointColor(const QColor& c);
  QColor insertionPointColor() const { return insertionColor_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;
  bool event(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void timerEvent(QTimerEvent*) override;

 private:
  QRectF displayRect() const;
  bool showsOwnDrawing() const;
  void applyPalette();

  std::optional<QString> text_;
  std::optional<QString> localizedText_;
  bool editable_ = true;
  ZQTextStyle style_;
  bool expansionToolTips_ = false;
  QColor insertionColor_;
  int blinkTimer_ = 0;
  bool blinkOn_ = true;
};
