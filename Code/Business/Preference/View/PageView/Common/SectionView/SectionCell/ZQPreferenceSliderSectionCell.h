#pragma once
// A whole-number row: a horizontal slider over the row's range and the value beside it divided
// by a display factor (a stored 150 reads 1.5 with the factor 100). The stored value is the
// decimal text of the slider's value, written through the store's veto.
#include <memory>
#include <optional>
#include <string>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class QSlider;
class ZQLabel;

class ZQPreferenceSliderSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceSliderSectionCell(QWidget* parent = nullptr);
  const char* cellClassName() const override { return "ZQPreferenceSliderSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void onSliderChange(int value);

  QSlider* slider() const { return slider_; }
  ZQLabel* number() const { return number_; }

  // Locale-independent parses of the whole text; none when anything is left over.
  static std::optional<double> parseDouble(const std::string& text);
  static std::optional<long> parseInteger(const std::string& text);
  // The shortest decimal form that reads back as the same single-precision value, always with
  // a fractional part: 2 -> "2.0", 1.5 -> "1.5", 0.05 -> "0.05".
  static QString valueText(float value);

 private:
  float factor() const;
  int snapped(int value) const;
  void showValue(std::int64_t stored);
  void showStoredValue();

  ZQLabel* title_;
  QSlider* slider_;
  ZQLabel* number_;
  std::optional<std::string> key_;
  std::optional<std::string> multipleSize_;
  std::optional<std::string> defaultValue_;
  bool tickValuesOnly_ = false;
  int tickCount_ = 0;
};
