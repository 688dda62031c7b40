#pragma once
// Text helpers: byte counts as display text, character-offset substrings and numeric version
// comparison. Characters are user-perceived characters (grapheme clusters) of UTF-8 text.
#include <cstdint>
#include <string>

enum class ZQComparisonResult { orderedAscending = -1, orderedSame = 0, orderedDescending = 1 };

struct StringExtension {
  StringExtension() = delete;

  // The text read as a number of bytes (not a number: 0): "512.0 B", "1.50 KB", ... "TB".
  static std::string byteSizeText(const std::string& text);
  // Characters [from, to); offsets outside the text are clamped to it.
  static std::string substring(const std::string& text, std::int64_t from, std::int64_t to);
  // The first n characters.
  static std::string substring(const std::string& text, std::int64_t to);
  // Dot-separated components compared with digit runs by value; missing components count as "0".
  static ZQComparisonResult compareVersion(const std::string& text, const std::string& other);
};
