#pragma once
// One section of a page: a bold title on the left and, 100 to its right, the column of the
// section's cells, 10 apart, the first level with the title.
#include <memory>
#include <vector>

#include <QWidget>

#include "Business/Preference/Model/ZQPreferenceData.h"

class QVBoxLayout;
class ZQLabel;
class ZQPreferenceBaseSectionCell;

class ZQPreferenceSectionView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPreferenceSectionView(QWidget* parent = nullptr);

  void setup(const std::shared_ptr<ZQPreferenceInfo>& section);

  ZQLabel* title() const { return title_; }
  QWidget* info() const { return info_; }
  // The cells made for the section's rows, in row order.
  const std::vector<ZQPreferenceBaseSectionCell*>& cells() const { return cells_; }

 private:
  ZQLabel* title_;
  QWidget* info_;
  QVBoxLayout* infoLayout_;
  std::vector<ZQPreferenceBaseSectionCell*> cells_;
};
