// Measuring with Qt's font metrics (needs a QGuiApplication, as every font use does).
#include "Foundation/Util/Extensions/NSWindowUtil.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace {

QRectF measure(const std::string& text, const QFont& font) {
  return QFontMetricsF(font).boundingRect(QRectF(), 0, QString::fromStdString(text));
}

}  // namespace

double NSWindowUtil::maxTextWidth(const std::vector<std::string>& texts, const QFont& font) {
  double widest = 0;
  for (const std::string& text : texts) widest = std::max(widest, measure(text, font).width());
  return widest;
}

std::int64_t NSWindowUtil::textHeight(const std::string& text, const QFont& font, double width) {
  const QRectF size = measure(text, font);
  const std::int64_t lines = width > 0 ? static_cast<std::int64_t>(size.width() / width) + 1 : 1;
  return static_cast<std::int64_t>(static_cast<double>(lines) * size.height());
}
