#pragma once
// A choice among fixed texts: a title and a pop-up of the row's options. The stored text selects
// its option when the page is built; a choice writes the option's value through the store's
// veto, and a refused choice shows the stored option again.
#include <memory>
#include <vector>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class QComboBox;
class ZQLabel;

class ZQPreferenceSelectSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceSelectSectionCell(QWidget* parent = nullptr);
  const char* cellClassName() const override { return "ZQPreferenceSelectSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void reloadOptions(const std::vector<std::shared_ptr<ZQPreferenceSelectChildData>>& options);
  void onItemClick(int index);

  ZQLabel* title() const { return title_; }
  QComboBox* popUpButton() const { return popUpButton_; }
  const std::shared_ptr<ZQPreferenceViewData>& optionData() const { return optionData_; }

 protected:
  void setupInfoView() override { placeInfoUnderControls(); }

 private:
  ZQLabel* title_;
  QComboBox* popUpButton_;
  std::shared_ptr<ZQPreferenceViewData> optionData_;
};
