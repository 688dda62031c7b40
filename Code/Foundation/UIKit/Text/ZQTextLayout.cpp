// Line breaking with QTextLayout; the last visible line takes the rest of the text, elided.
#include "Foundation/UIKit/Text/ZQTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace ZQTextLayout {

QSizeF oneLineSize(const QString& text, const QFont& font) {
  return QFontMetricsF(font).boundingRect(QRectF(), 0, text).size();
}

qreal lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

ZQTextLines layout(const QString& text, const ZQTextStyle& style, qreal width) {
  ZQTextLines out;
  QFontMetricsF fm(style.font);
  const bool cut = style.truncatesLastVisibleLine || style.lineBreakMode == ZQLineBreakMode::TruncatingTail;
  const int maxLines = style.maximumNumberOfLines;
  const qreal indent = std::clamp(style.firstLineHeadIndent, qreal(0), std::max(qreal(0), width));
  const auto lineWidth = [&](qsizetype index) { return index == 0 ? width - indent : width; };
  const bool wraps = style.lineBreakMode == ZQLineBreakMode::WordWrapping ||
                     style.lineBreakMode == ZQLineBreakMode::CharWrapping;
  if (!wraps || maxLines == 1) {
    const bool over = fm.horizontalAdvance(text) > lineWidth(0) + 0.01;
    out.truncated = over;
    out.lines << (over && cut ? fm.elidedText(text, Qt::ElideRight, lineWidth(0)) : text);
    return out;
  }
  // A line break in the text ends its line (the layout only breaks at its own separator).
  QTextLayout tl(QString(text).replace('\n', QChar::LineSeparator), style.font);
  QTextOption option;
  option.setWrapMode(style.lineBreakMode == ZQLineBreakMode::CharWrapping ? QTextOption::WrapAnywhere
                                                                          : QTextOption::WrapAtWordBoundaryOrAnywhere);
  tl.setTextOption(option);
  tl.beginLayout();
  for (;;) {
    QTextLine line = tl.createLine();
    if (!line.isValid()) break;
    const qreal w = lineWidth(out.lines.size());
    line.setLineWidth(w);
    if (maxLines > 0 && out.lines.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart());
      const bool over = fm.horizontalAdvance(rest) > w + 0.01;
      out.truncated = over || rest.contains('\n');
      out.lines << (out.truncated && cut ? fm.elidedText(rest, Qt::ElideRight, w) : rest);
      break;
    }
    // Spaces where a line breaks go; those the text starts with are kept.
    QString piece = text.mid(line.textStart(), line.textLength());
    while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
    out.lines << (out.lines.isEmpty() ? piece : piece.trimmed());
  }
  tl.endLayout();
  return out;
}

qreal height(const QString& text, const ZQTextStyle& style, qreal width) {
  return layout(text, style, width).lines.size() * lineHeight(style.font);
}

void draw(QPainter& painter, const QRectF& rect, const QString& text, const ZQTextStyle& style) {
  const ZQTextLines visible = layout(text, style, rect.width());
  const qreal lh = lineHeight(style.font);
  painter.save();
  painter.setFont(style.font);
  painter.setPen(style.color);
  painter.setClipRect(rect);
  const Qt::Alignment h = style.alignment & Qt::AlignHorizontal_Mask;
  const qreal indent = std::clamp(style.firstLineHeadIndent, qreal(0), std::max(qreal(0), rect.width()));
  qreal y = rect.top();
  qreal x = indent;
  for (const QString& line : visible.lines) {
    painter.drawText(QRectF(rect.left() + x, y, rect.width() - x, lh), int(h | Qt::AlignVCenter) | Qt::TextSingleLine,
                     line);
    y += lh;
    x = 0;
  }
  painter.restore();
}

}  // namespace ZQTextLayout
