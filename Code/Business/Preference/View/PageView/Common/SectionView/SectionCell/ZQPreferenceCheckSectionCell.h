#pragma once
// A Boolean row: a check box and a clickable title. Both write through the store's veto; the box
// always shows the stored value, also after a refused write or a change made elsewhere.
#include <memory>
#include <string>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class QCheckBox;
class ZQButton;
class ZQPreferenceKeyListener;

class ZQPreferenceCheckSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceCheckSectionCell(QWidget* parent = nullptr);
  ~ZQPreferenceCheckSectionCell() override;
  const char* cellClassName() const override { return "ZQPreferenceCheckSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void clickCheckTitle();

  QCheckBox* checkBtn() const { return checkBtn_; }
  ZQButton* checkTitle() const { return checkTitle_; }
  const std::string& prefKey() const { return prefKey_; }

 protected:
  void setupInfoView() override { placeInfoUnderControls(); }

 private:
  void write(bool value);
  void showStoredValue();

  QCheckBox* checkBtn_;
  ZQButton* checkTitle_;
  std::string prefKey_;
  std::shared_ptr<ZQPreferenceKeyListener> listener_;
};
