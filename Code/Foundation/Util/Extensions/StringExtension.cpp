// Byte-size text, grapheme substrings and version comparison.
#include "Foundation/Util/Extensions/StringExtension.h"

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <vector>

#include "Foundation/Util/Extensions/ZQNumberText.h"

namespace {

// The whole text must be one number in the C locale; leading white space is refused.
double parseWholeDouble(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return 0;
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  const double value = ::strtod_l(text.c_str(), &end, cLocale);
  if (end != text.c_str() + text.size()) return 0;
  return value;
}

// Offsets (in UTF-16 units) of every grapheme boundary, the start and the end included.
std::vector<qsizetype> graphemeBoundaries(const QString& text) {
  std::vector<qsizetype> boundaries{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() != -1) boundaries.push_back(finder.position());
  if (boundaries.back() != text.size()) boundaries.push_back(text.size());
  return boundaries;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digit runs compare by value (leading zeros ignored), everything else by code unit.
int compareNumeric(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      qsizetype ei = i;
      qsizetype ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      while (i < ei - 1 && a[i] == QLatin1Char('0')) ++i;
      while (j < ej - 1 && b[j] == QLatin1Char('0')) ++j;
      const qsizetype la = ei - i;
      const qsizetype lb = ej - j;
      if (la != lb) return la < lb ? -1 : 1;
      const int order = QStringView(a).mid(i, la).compare(QStringView(b).mid(j, lb));
      if (order != 0) return order < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

std::string StringExtension::byteSizeText(const std::string& text) {
  const double value = parseWholeDouble(text);
  constexpr double kKB = 1024.0;
  constexpr double kMB = kKB * 1024;
  constexpr double kGB = kMB * 1024;
  constexpr double kTB = kGB * 1024;
    if (value < kKB) return ZQNumberText::describe(value) + " B";
  if (value < kMB) return ZQNumberText::fixed(value / kKB, 2) + " KB";
  if (value < kGB) return ZQNumberText::fixed(value / kMB, 2) + " MB";
  if (value < kTB) return ZQNumberText::fixed(value / kGB, 2) + " GB";
  return ZQNumberText::fixed(value / kTB, 2) + " TB";
}

std::string StringExtension::substring(const std::string& text, std::int64_t from, std::int64_t to) {
  const QString string = QString::fromStdString(text);
  const std::vector<qsizetype> boundaries = graphemeBoundaries(string);
  const auto count = static_cast<std::int64_t>(boundaries.size() - 1);
  const std::int64_t start = std::clamp<std::int64_t>(from, 0, count);
  const std::int64_t end = std::clamp<std::int64_t>(to, start, count);
  return string.mid(boundaries[start], boundaries[end] - boundaries[start]).toStdString();
}

std::string StringExtension::substring(const std::string& text, std::int64_t to) { return substring(text, 0, to); }

ZQComparisonResult StringExtension::compareVersion(const std::string& text, const std::string& other) {
  QStringList mine = QString::fromStdString(text).split(QLatin1Char('.'));
  QStringList theirs = QString::fromStdString(other).split(QLatin1Char('.'));
  while (mine.size() < theirs.size()) mine.append(QStringLiteral("0"));
  while (theirs.size() < mine.size()) theirs.append(QStringLiteral("0"));
  for (qsizetype k = 0; k < mine.size(); ++k) {
    const int order = compareNumeric(mine[k], theirs[k]);
    if (order < 0) return ZQComparisonResult::orderedAscending;
    if (order > 0) return ZQComparisonResult::orderedDescending;
  }
  return ZQComparisonResult::orderedSame;
}
