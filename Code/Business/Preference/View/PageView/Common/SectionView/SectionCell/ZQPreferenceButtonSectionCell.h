#pragma once
// A push button whose press adds one to a counter stored under the row's key; code observing
// the key does the work (make this the default player, check for updates).
#include <memory>
#include <optional>
#include <string>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class ZQPreferenceBorderedButton;

class ZQPreferenceButtonSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceButtonSectionCell(QWidget* parent = nullptr);
  const char* cellClassName() const override { return "ZQPreferenceButtonSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void openButtonAction();

  // The counter after the stored text: n + 1, or "1" when the text is no base-10 whole number
  // or cannot grow.
  static std::string nextCounter(const std::optional<std::string>& stored);

  ZQPreferenceBorderedButton* button() const { return button_; }

 protected:
  void setupInfoView() override { placeInfoUnderControls(); }

 private:
  ZQPreferenceBorderedButton* button_;
  std::optional<std::string> prefKey_;
  std::optional<std::string> defaultValue_;
};
