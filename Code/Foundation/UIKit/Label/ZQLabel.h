#pragma once
// The read-only label of panels and list cells: white system text of size 12 on a clear
// background, one line cut at the end; clicks fall through to the view behind it by default.
#include <QWidget>
#include <optional>

#include "Foundation/UIKit/Text/ZQTextLayout.h"

class ZQLabel : public QWidget {
  Q_OBJECT
  // Read by the widget report of whole-program tests.
  Q_PROPERTY(QString stringValue READ stringValue)
  Q_PROPERTY(bool truncated READ isTruncated)
  Q_PROPERTY(bool allowsExpansionToolTips READ allowsExpansionToolTips)
 public:
  explicit ZQLabel(QWidget* parent = nullptr);

  // The text last set here; none shows an empty label.
  std::optional<QString> text() const { return text_; }
  void setText(const std::optional<QString>& text);
  // The displayed string.
  QString stringValue() const { return string_; }
  void setStringValue(const QString& s);

  bool isUserInteractionEnabled() const { return isUserInteractionEnabled_; }
  void setUserInteractionEnabled(bool on);

  const ZQTextStyle& textStyle() const { return style_; }
  void setTextColor(const QColor& c);
  void setAlignment(Qt::Alignment a);
  void setMaximumNumberOfLines(int n);
  void setLineBreakMode(ZQLineBreakMode m);
  void setTruncatesLastVisibleLine(bool on);
  void setFirstLineHeadIndent(qreal indent);
  void setAllowsExpansionToolTips(bool on) { expansionToolTips_ = on; }
  bool allowsExpansionToolTips() const { return expansionToolTips_; }
  // True when the current string does not fit and is shown cut.
  bool isTruncated() const;

  QSize sizeHint() const override;
  // A label of several lines is as tall as its lines in the width it gets.
  bool hasHeightForWidth() const override { return style_.maximumNumberOfLines != 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;
  bool event(QEvent*) override;
  // Where the text is drawn inside the widget.
  QRectF textRect() const;

 private:
  bool isUserInteractionEnabled_ = false;
  std::optional<QString> text_;
  QString string_;
  ZQTextStyle style_;
  bool expansionToolTips_ = false;
};
