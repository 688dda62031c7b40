// The file browser's text order for playlist names and types.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListStringCompare.h"

#include <QCollator>
#include <QLocale>
#include <QString>

namespace ZQPlayerPlayListStringCompare {

namespace {
const QCollator& collator() {
  // Qt's C locale collates byte-wise and ignores the numeric mode: English stands in for it.
  thread_local const QCollator collator = [] {
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator c{locale};
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}
}  // namespace

int compare(const std::string& a, const std::string& b) {
  return collator().compare(QString::fromStdString(a), QString::fromStdString(b));
}

QCollatorSortKey sortKey(const std::string& text) { return collator().sortKey(QString::fromStdString(text)); }

}  // namespace ZQPlayerPlayListStringCompare
