#pragma once
// The base of every row cell: at most 500 wide, configured once from its row before it is
// placed, with an optional description line that a cell class places under its controls.
#include <memory>

#include <QWidget>

#include "Business/Preference/Model/ZQPreferenceData.h"

class QHBoxLayout;
class QVBoxLayout;
class ZQLabel;

class ZQPreferenceBaseSectionCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaximumWidth = 500;

  explicit ZQPreferenceBaseSectionCell(QWidget* parent = nullptr);
  ~ZQPreferenceBaseSectionCell() override;

  // The row's class name for tests and logs ("ZQPreferenceCheckSectionCell").
  virtual const char* cellClassName() const { return "ZQPreferenceBaseSectionCell"; }

  // Reads what the cell needs from its row; called once, before the cell is placed.
  virtual void setup(const std::shared_ptr<ZQPreferenceViewData>& row) {}
  // Makes the description line of the row (when it has one) and lets the class place it.
  void setupChildInfo(const std::shared_ptr<ZQPreferenceInfoChildData>& info);

  ZQLabel* childInfo() const { return childInfo_; }

 protected:
  // Places childInfo; a class that shows descriptions puts it under its first control.
  virtual void setupInfoView() {}
  // The stock placement: the description 2 under the control row, left-aligned with it.
  void placeInfoUnderControls();

  // The cell's column: the control row first, then whatever the class adds under it.
  QVBoxLayout* column() const { return column_; }
  QHBoxLayout* controls() const { return controls_; }

 private:
  QVBoxLayout* column_;
  QHBoxLayout* controls_;
  ZQLabel* childInfo_ = nullptr;
};
