#pragma once
// The item sources of combo-box rows: the installed font families, and the font sizes 10 to 76.
#include <vector>

#include <QString>

#include "Business/Preference/View/Support/ZQPreferenceClassLookup.h"

class ZQPreferenceComboBoxFontSizeDataSource : public ZQPreferenceComboBoxDataSourceProtocol {
 public:
  ZQPreferenceComboBoxFontSizeDataSource();
  const std::vector<QString>& itemList() const override { return itemList_; }

 private:
  std::vector<QString> itemList_;
};

class ZQPreferenceComboBoxFontNameDataSource : public ZQPreferenceComboBoxDataSourceProtocol {
 public:
  // The families as the font database names them now.
  ZQPreferenceComboBoxFontNameDataSource();
  // From a given list of (family, name shown for it): hidden and blank families left out, the
  // families shown under another name first, each block in code-point order.
  explicit ZQPreferenceComboBoxFontNameDataSource(const std::vector<std::pair<QString, QString>>& families);
  const std::vector<QString>& itemList() const override { return itemList_; }

 private:
  std::vector<QString> itemList_;
};
