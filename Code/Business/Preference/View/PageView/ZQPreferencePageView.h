#pragma once
// The page of one tab, rebuilt from the tab at every selection: its sections stacked with thin
// separators, or the tab's own view inset 20 on every side when the tab names one.
#include <memory>
#include <vector>

#include <QWidget>

#include "Business/Preference/Model/ZQPreferenceData.h"

class QVBoxLayout;
class ZQPreferenceSectionView;

class ZQPreferencePageView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPreferencePageView(QWidget* parent = nullptr);

  const std::shared_ptr<ZQPreferenceTabItem>& data() const { return data_; }
  // Setting the tab rebuilds the page.
  void setData(const std::shared_ptr<ZQPreferenceTabItem>& tab);
  void reloadData();

  const std::vector<ZQPreferenceSectionView*>& sections() const { return sections_; }
  QWidget* customContentView() const { return custom_; }
  int separatorCount() const { return separators_; }

 private:
  // Combo boxes, spin boxes and sliders of the page take the wheel only while they hold the focus.
  void guardWheel();

  std::shared_ptr<ZQPreferenceTabItem> data_;
  QWidget* content_ = nullptr;
  QVBoxLayout* layout_;
  std::vector<ZQPreferenceSectionView*> sections_;
  QWidget* custom_ = nullptr;
  int separators_ = 0;
  QObject* wheelGuard_;
};
