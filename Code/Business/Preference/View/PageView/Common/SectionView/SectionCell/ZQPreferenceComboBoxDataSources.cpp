// Font sizes and font families for the combo-box rows.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxDataSources.h"

#include <algorithm>

#include <QFontDatabase>
#include <QStringList>

ZQPreferenceComboBoxFontSizeDataSource::ZQPreferenceComboBoxFontSizeDataSource() {
  for (int size = 10; size <= 76; ++size) itemList_.push_back(QString::number(size));
}

namespace {

std::vector<std::pair<QString, QString>> installedFamilies() {
  std::vector<std::pair<QString, QString>> families;
  // The database gives each family under the name it is shown by.
  for (const QString& family : QFontDatabase::families()) families.emplace_back(family, family);
  return families;
}

}  // namespace

ZQPreferenceComboBoxFontNameDataSource::ZQPreferenceComboBoxFontNameDataSource()
    : ZQPreferenceComboBoxFontNameDataSource(installedFamilies()) {}

ZQPreferenceComboBoxFontNameDataSource::ZQPreferenceComboBoxFontNameDataSource(
    const std::vector<std::pair<QString, QString>>& families) {
  std::vector<QString> plain;
  std::vector<QString> renamed;
  for (const auto& [family, shown] : families) {
    if (family.startsWith('.') || family.trimmed().isEmpty()) continue;
    if (shown == family) {
      plain.push_back(family);
    } else {
      renamed.push_back(shown);
    }
  }
  // Code-point order of the canonical forms, not the locale's collation.
  const auto byCodePoint = [](const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C).toStdU32String() <
           b.normalized(QString::NormalizationForm_C).toStdU32String();
  };
  std::sort(plain.begin(), plain.end(), byCodePoint);
  std::sort(renamed.begin(), renamed.end(), byCodePoint);
  itemList_ = renamed;
  itemList_.insert(itemList_.end(), plain.begin(), plain.end());
}
