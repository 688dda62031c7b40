#pragma once
// The kit's shared look: the system font at a point size, colours from hex text, the desktop's
// named greys and localised texts by dotted key with their built-in fall-backs.
#include <QColor>
#include <QFont>
#include <QString>

namespace ZQUIKitStyle {

// The application font at the given size in logical pixels (a point on the original desktop).
QFont systemFont(double size, bool bold = false);

// "#AARRGGBB" or "#RRGGBB" (alpha FF); an unreadable text gives an invalid colour.
QColor colorFromHex(const QString& hex);

// White at a given alpha (0..1), the form most of the kit's translucent colours take.
QColor white(double alpha = 1.0);
QColor black(double alpha = 1.0);
// The desktop's named greys: dark grey is white 1/3, grey is white 1/2.
QColor darkGray();
QColor gray();
// The desktop's accent blue.
QColor systemBlue();

// The localised text of a dotted key, or the built-in fall-back when there is no translation.
QString localized(const char* key, const char* fallback);

}  // namespace ZQUIKitStyle
