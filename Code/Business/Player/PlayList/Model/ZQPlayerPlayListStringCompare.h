#pragma once
// The file browser's text order: case-insensitive, digit runs compared by value, current locale.
#include <QCollatorSortKey>
#include <string>

namespace ZQPlayerPlayListStringCompare {
// Negative, zero or positive as a sorts before, with or after b.
int compare(const std::string& a, const std::string& b);
// The text's place in the same order, collated once: keys compare as their texts do, so a long list
// is sorted without collating each pair again.
QCollatorSortKey sortKey(const std::string& text);
inline bool keyLess(const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; }
}  // namespace ZQPlayerPlayListStringCompare
