#pragma once
// A text row without a value: a title over several lines, optionally coloured, followed by a
// group of child rows on a light rounded panel, or else by a description line.
#include <memory>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class ZQLabel;

class ZQPreferenceInfoSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceInfoSectionCell(QWidget* parent = nullptr);
  const char* cellClassName() const override { return "ZQPreferenceInfoSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void setupChildren(const std::optional<std::vector<std::shared_ptr<ZQPreferenceViewData>>>& children);

  ZQLabel* title() const { return title_; }
  QWidget* childBg() const { return childBg_; }
  // The cells of the child rows, in order.
  std::vector<ZQPreferenceBaseSectionCell*> childCells() const;

 protected:
  void setupInfoView() override;

 private:
  ZQLabel* title_;
  QWidget* childBg_ = nullptr;
};
