// The row type to cell class table.
#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceViewHelper.h"

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceButtonSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceCheckSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceColorSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceCustomSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFileSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceInfoSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSelectSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSliderSectionCell.h"

ZQPreferenceBaseSectionCell* ZQPreferenceViewHelper::cellClass(const std::optional<std::string>& type) {
  if (!type) return nullptr;
  const std::string& t = *type;
  if (t == "check") return new ZQPreferenceCheckSectionCell;
  if (t == "select") return new ZQPreferenceSelectSectionCell;
  if (t == "file") return new ZQPreferenceFileSectionCell;
  if (t == "button") return new ZQPreferenceButtonSectionCell;
  if (t == "info") return new ZQPreferenceInfoSectionCell;
  if (t == "slider") return new ZQPreferenceSliderSectionCell;
  if (t == "colorwell") return new ZQPreferenceColorSectionCell;
  if (t == "combobox") return new ZQPreferenceComboBoxSectionCell;
  if (t == "custom") return new ZQPreferenceCustomSectionCell;
  return nullptr;
}
