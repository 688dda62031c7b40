#pragma once
// The tab list of the preference window: one 35-high row per tab with its icon and name; the
// selected row is a solid blue bar with a white name and the tab's selected icon. Selecting a
// row tells the listener, which shows that tab's page.
#include <memory>
#include <vector>

#include <QTableWidget>

#include "Business/Preference/Model/ZQPreferenceData.h"

class QLabel;
class ZQButton;

class ZQPreferenceTabViewEvent {
 public:
  virtual ~ZQPreferenceTabViewEvent() = default;
  virtual void didSelectTab(const std::shared_ptr<ZQPreferenceTabItem>& tab) {}
};

class ZQPreferenceTabCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPreferenceTabCell(QWidget* parent = nullptr);

  const std::shared_ptr<ZQPreferenceTabItem>& data() const { return data_; }
  void setData(const std::shared_ptr<ZQPreferenceTabItem>& tab);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  QLabel* titleView() const { return titleView_; }
  ZQButton* iconView() const { return iconView_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void showIcon(const std::optional<std::string>& name);

  QLabel* titleView_;
  ZQButton* iconView_;
  std::shared_ptr<ZQPreferenceTabItem> data_;
  bool selected_ = false;
};

class ZQPreferenceTabView : public QTableWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 35;

  explicit ZQPreferenceTabView(QWidget* parent = nullptr);

  std::vector<std::shared_ptr<ZQPreferenceTabItem>> data;
  // The listener; it owns the list, so it clears this before it goes.
  ZQPreferenceTabViewEvent* event = nullptr;

  void reloadData();
  void selectRow(int row);
  ZQPreferenceTabCell* cellAt(int row) const;

 private:
  void selectionDidChange();
};
