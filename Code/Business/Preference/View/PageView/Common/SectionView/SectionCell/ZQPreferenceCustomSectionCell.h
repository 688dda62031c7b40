#pragma once
// A row hosting a view of the application named by the row; empty when the name is no view.
#include <memory>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class ZQPreferenceCustomSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  using ZQPreferenceBaseSectionCell::ZQPreferenceBaseSectionCell;
  const char* cellClassName() const override { return "ZQPreferenceCustomSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  QWidget* hostedView() const { return hosted_; }

 private:
  QWidget* hosted_ = nullptr;
};
