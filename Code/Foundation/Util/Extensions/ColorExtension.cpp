// Hexadecimal and packed colour forms; components are kept at Qt's 16 bits, which hold every
// 8-bit value exactly (65535 = 255 x 257).
#include "Foundation/Util/Extensions/ColorExtension.h"

#include <QList>
#include <QString>
#include <cmath>
#include <cstdio>

namespace {

int hexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

// Reads like a scanner's hexadecimal read: white space and "0x" skipped, digits up to the first
// other character; none when not a single digit is read.
std::optional<std::uint64_t> scanHex(const QList<uint>& text) {
  qsizetype i = 0;
  while (i < text.size() && QChar::isSpace(static_cast<char32_t>(text[i]))) ++i;
  if (i + 2 < text.size() && text[i] == U'0' && (text[i + 1] == U'x' || text[i + 1] == U'X') &&
      hexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  std::uint64_t value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    any = true;
  }
  if (!any) return std::nullopt;
  return value;
}

double component16(int value) { return value / 65535.0; }

}  // namespace

std::optional<QColor> ColorExtension::color(const std::string& hexString) {
  QString text = QString::fromStdString(hexString);
  if (!text.startsWith(QLatin1Char('#'))) text.prepend(QLatin1Char('#'));
  QList<uint> digits = text.mid(1).toUcs4();
  if (digits.size() == 6) digits = QString(QStringLiteral("FF")).toUcs4() + digits;
  if (digits.size() != 8) return std::nullopt;
  const auto value = scanHex(digits);
  if (!value) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(*value);
  return QColor::fromRgba64(static_cast<quint16>(((bits >> 16) & 0xFF) * 257),
                            static_cast<quint16>(((bits >> 8) & 0xFF) * 257),
                            static_cast<quint16>((bits & 0xFF) * 257),
                            static_cast<quint16>(((bits >> 24) & 0xFF) * 257));
}

std::optional<std::string> ColorExtension::hexString(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QRgba64 rgb = color.toRgb().rgba64();
  auto byte = [](int value16) { return static_cast<int>(std::round(component16(value16) * 255.0)); };
  char text[16] = {};
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(rgb.alpha()), byte(rgb.red()), byte(rgb.green()),
                byte(rgb.blue()));
  return std::string(text);
}

std::uint32_t ColorExtension::uint32Value(const QColor& color) {
  const QRgba64 rgb = color.toRgb().rgba64();
  auto part = [](double value) { return static_cast<std::uint32_t>(value * 255.0); };
  return part(component16(rgb.red())) * (1u << 24) + part(component16(rgb.green())) * (1u << 16) +
         part(component16(rgb.blue())) * (1u << 8) +
         // From the integer alpha: one minus the fraction, truncated, is one too low for some alphas.
         static_cast<std::uint32_t>(255 - color.toRgb().alpha());
}

QColor ColorExtension::color(std::uint32_t uint32Value) {
  return QColor::fromRgba64(static_cast<quint16>(((uint32Value >> 24) & 0xFF) * 257),
                            static_cast<quint16>(((uint32Value >> 16) & 0xFF) * 257),
                            static_cast<quint16>(((uint32Value >> 8) & 0xFF) * 257),
                            static_cast<quint16>((255 - (uint32Value & 0xFF)) * 257));
}
