// The content view: side bar, tab list, page scroll view and the switch between tabs.
#include "Business/Preference/View/Window/ZQPreferenceView.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "Business/Preference/View/PageView/ZQPreferencePageView.h"

namespace {

// The side bar's light translucent grey behind the tab list.
class SideBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE2, 0xE2, 0xE4));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor(0xD4, 0xD4, 0xD6));
  }
};

}  // namespace

ZQPreferenceView::ZQPreferenceView(QWidget* parent) : QWidget(parent) { setupViews(); }

ZQPreferenceView::~ZQPreferenceView() {
  if (tableItemView_) tableItemView_->event = nullptr;
}

void ZQPreferenceView::setupViews() {
  sideBar_ = new SideBar(this);

  tableItemView_ = new ZQPreferenceTabView;
  tableItemView_->event = this;
  auto* tabScroll = new QScrollArea(this);
  tabScroll->setObjectName("tabScrollView");
  tabScroll->setFrameShape(QFrame::NoFrame);
  tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll->setWidgetResizable(true);
  tabScroll->setWidget(tableItemView_);
  tabScroll->setStyleSheet("QScrollArea { background: transparent; }");
  tabScroll->viewport()->setAutoFillBackground(false);

  pageView_ = new ZQPreferencePageView;
  pageView_->setAutoFillBackground(false);
  scrollView_ = new QScrollArea(this);
  scrollView_->setObjectName("pageScrollView");
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollView_->setWidgetResizable(true);
  scrollView_->setWidget(pageView_);
  scrollView_->setStyleSheet("QScrollArea { background: transparent; }");
  scrollView_->viewport()->setAutoFillBackground(false);
}

void ZQPreferenceView::resizeEvent(QResizeEvent*) {
  sideBar_->setGeometry(0, 0, kSideBarWidth, height());
  if (auto* tabScroll = findChild<QScrollArea*>("tabScrollView")) {
    tabScroll->setGeometry(0, kTabListTop, kSideBarWidth, std::max(0, height() - kTabListTop));
  }
  if (scrollView_) scrollView_->setGeometry(width() - kPageWidth, 0, kPageWidth, height());
}

void ZQPreferenceView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xEC, 0xEC, 0xEC));
}

void ZQPreferenceView::reload(const std::shared_ptr<ZQPreferenceData>& data) {
  if (!tableItemView_) return;
  tableItemView_->data = data && data->items ? *data->items : std::vector<std::shared_ptr<ZQPreferenceTabItem>>();
  tableItemView_->reloadData();
  tableItemView_->setFixedHeight(ZQPreferenceTabView::kRowHeight * tableItemView_->rowCount());
  tableItemView_->selectRow(0);
}

void ZQPreferenceView::didSelectTab(const std::shared_ptr<ZQPreferenceTabItem>& tab) {
  if (!tab) return;
  if (pageView_) pageView_->setData(tab);
  // The new page shows its top.
  if (scrollView_ && scrollView_->widget()) scrollView_->verticalScrollBar()->setValue(0);
}
