#pragma once
// Text measuring for layouts: the widest of some texts, and an estimated wrapped height.
#include <QFont>
#include <cstdint>
#include <string>
#include <vector>

class NSWindowUtil {
 public:
  NSWindowUtil() = delete;

  // 0 for no texts; else the largest unconstrained width among them, in points.
  static double maxTextWidth(const std::vector<std::string>& texts, const QFont& font);
  // (unwrapped width / width, truncated) + 1 lines of the one-line height, truncated; word breaks
  // are ignored. A width of 0 or less counts as one line.
  static std::int64_t textHeight(const std::string& text, const QFont& font, double width);
};
