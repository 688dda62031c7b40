#pragma once
// Colours as text ("#AARRGGBB", or "#RRGGBB" with alpha FF) and as the packed 32-bit value of the
// subtitle settings (red, green, blue, then transparency in the low byte).
#include <QColor>
#include <cstdint>
#include <optional>
#include <string>

struct ColorExtension {
  ColorExtension() = delete;

  // "#" optional on input, digits of either case; any other length than 6 or 8 gives none.
  static std::optional<QColor> color(const std::string& hexString);
  // "#" and eight upper-case digits, alpha first; none for an invalid colour.
  static std::optional<std::string> hexString(const QColor& color);
  // red << 24 | green << 16 | blue << 8 | (1 - alpha) * 255, each part truncated.
  static std::uint32_t uint32Value(const QColor& color);
  static QColor color(std::uint32_t uint32Value);
};
