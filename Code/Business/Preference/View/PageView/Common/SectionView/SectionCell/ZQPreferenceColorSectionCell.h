#pragma once
// A colour row: a title and a swatch; the colour is stored as "#AARRGGBB" text through the
// store's veto, and the swatch follows later changes of the key.
#include <memory>
#include <optional>
#include <string>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class ZQColorWell;
class ZQLabel;
class ZQPreferenceKeyListener;

class ZQPreferenceColorSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceColorSectionCell(QWidget* parent = nullptr);
  ~ZQPreferenceColorSectionCell() override;
  const char* cellClassName() const override { return "ZQPreferenceColorSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void valueDidChange(const std::string& key);
  void onColorWellAction(ZQColorWell* sender);

  ZQColorWell* colorWell() const { return colorWell_; }

 private:
  void showStoredValue();

  ZQLabel* title_;
  ZQColorWell* colorWell_;
  std::optional<std::string> key_;
  std::shared_ptr<ZQPreferenceKeyListener> listener_;
};
