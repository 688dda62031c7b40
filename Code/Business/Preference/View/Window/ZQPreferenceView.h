#pragma once
// The preference window's content: the tab list on a side bar at the left (200 wide, starting
// 40 below the top) and the selected tab's page in a scroll view on the right (650 wide).
#include <memory>

#include <QPointer>
#include <QWidget>

#include "Business/Preference/Model/ZQPreferenceData.h"
#include "Business/Preference/View/Tab/ZQPreferenceTabView.h"

#include <QScrollArea>
#include "Business/Preference/View/PageView/ZQPreferencePageView.h"

class ZQPreferenceView : public QWidget, public ZQPreferenceTabViewEvent {
  Q_OBJECT
 public:
  static constexpr int kWidth = 850;
  static constexpr int kHeight = 600;
  static constexpr int kSideBarWidth = 200;
  static constexpr int kPageWidth = 650;
  static constexpr int kTabListTop = 40;

  explicit ZQPreferenceView(QWidget* parent = nullptr);
  ~ZQPreferenceView() override;

  // Fills the tab list and selects its first row; none leaves both halves empty.
  void reload(const std::shared_ptr<ZQPreferenceData>& data);
  void didSelectTab(const std::shared_ptr<ZQPreferenceTabItem>& tab) override;

  ZQPreferenceTabView* tableItemView() const { return tableItemView_; }
  ZQPreferencePageView* pageView() const { return pageView_; }
  QScrollArea* scrollView() const { return scrollView_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void setupViews();

  QPointer<ZQPreferenceTabView> tableItemView_;
  QPointer<ZQPreferencePageView> pageView_;
  QPointer<QScrollArea> scrollView_;
  QWidget* sideBar_ = nullptr;
};
