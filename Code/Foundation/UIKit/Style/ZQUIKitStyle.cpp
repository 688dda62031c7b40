// Fonts, colours and texts of the kit.
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

#include <QApplication>

#include "Foundation/Util/Extensions/ColorExtension.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace ZQUIKitStyle {

QFont systemFont(double size, bool bold) {
  QFont f = QApplication::font();
  f.setPixelSize(static_cast<int>(size));
  f.setBold(bold);
  return f;
}

QColor colorFromHex(const QString& hex) { return ColorExtension::color(hex.toStdString()).value_or(QColor()); }

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, alpha); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, alpha); }
QColor darkGray() { return QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3); }
QColor gray() { return QColor::fromRgbF(0.5, 0.5, 0.5); }
QColor systemBlue() { return QColor(0x00, 0x7A, 0xFF); }

QString localized(const char* key, const char* fallback) {
  return QString::fromStdString(zq::platform::localizedString(key, fallback));
}

}  // namespace ZQUIKitStyle
