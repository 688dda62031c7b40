#pragma once
// A row choosing one text from a list made by code (named by the row's item source), in a
// non-editable combo box that follows later changes of the key.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

class ZQLabel;
class ZQPreferenceKeyListener;
class ZQSimpleComboBoxCreater;

class ZQPreferenceComboBoxSectionCell : public ZQPreferenceBaseSectionCell {
  Q_OBJECT
 public:
  explicit ZQPreferenceComboBoxSectionCell(QWidget* parent = nullptr);
  ~ZQPreferenceComboBoxSectionCell() override;
  const char* cellClassName() const override { return "ZQPreferenceComboBoxSectionCell"; }

  void setup(const std::shared_ptr<ZQPreferenceViewData>& row) override;
  void onComboBoxSelectedItem(const QString& item);
  void valueDidChange(const std::string& key);

  ZQSimpleComboBoxCreater* comboBoxCreater() const { return comboBoxCreater_; }
  const std::vector<QString>& itemList() const { return itemList_; }

 private:
  void refresh();

  ZQLabel* title_;
  ZQSimpleComboBoxCreater* comboBoxCreater_;
  std::optional<std::string> key_;
  std::vector<QString> itemList_;
  // The font-name row shows the family that really draws a stored family that is not installed.
  bool showsDrawnFamily_ = false;
  std::shared_ptr<ZQPreferenceKeyListener> listener_;
};
