#pragma once
// Measuring and drawing of the kit's texts: a number of lines, a line-break mode, the last
// visible line cut with an ellipsis. Labels, text fields and the dialog's sizing share it.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// Raw values as the desktop's line-break modes.
enum class ZQLineBreakMode { WordWrapping = 0, CharWrapping = 1, Clipping = 2, TruncatingTail = 4 };

struct ZQTextStyle {
  QFont font;
  QColor color = Qt::white;
  Qt::Alignment alignment = Qt::AlignLeft;
  int maximumNumberOfLines = 1;  // 0: no limit
  ZQLineBreakMode lineBreakMode = ZQLineBreakMode::TruncatingTail;
  bool truncatesLastVisibleLine = true;
  // Room left free before the first line, for an image drawn there.
  qreal firstLineHeadIndent = 0;
};

struct ZQTextLines {
  QStringList lines;
  bool truncated = false;
};

namespace ZQTextLayout {

// Unconstrained bounding size of the unwrapped text, and the height of one line of the font.
QSizeF oneLineSize(const QString& text, const QFont& font);
qreal lineHeight(const QFont& font);

// The visible lines of a text in a given width.
ZQTextLines layout(const QString& text, const ZQTextStyle& style, qreal width);

// Height the visible lines take.
qreal height(const QString& text, const ZQTextStyle& style, qreal width);

// Draws the visible lines from the top of the rectangle.
void draw(QPainter& painter, const QRectF& rect, const QString& text, const ZQTextStyle& style);

}  // namespace ZQTextLayout
