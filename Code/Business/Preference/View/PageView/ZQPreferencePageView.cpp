// The page: rebuild, sections and separators, custom content.
#include "Business/Preference/View/PageView/ZQPreferencePageView.h"

#include <QPainter>
#include <QVBoxLayout>

#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceSectionView.h"
#include "Business/Preference/View/Support/ZQPreferenceClassLookup.h"

namespace {

constexpr int kTopInset = 22;
constexpr int kCustomInset = 20;

// A one-line rule in light grey, 20 in from both sides of the page.
class Separator : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(20, 0, std::max(0, width() - 40), 1), QColor(0xCC, 0xCC, 0xCC));
  }
};

}  // namespace

ZQPreferencePageView::ZQPreferencePageView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
}

void ZQPreferencePageView::setData(const std::shared_ptr<ZQPreferenceTabItem>& tab) {
  data_ = tab;
  reloadData();
}

void ZQPreferencePageView::reloadData() {
  // Nothing survives from the page shown before.
  sections_.clear();
  custom_ = nullptr;
  separators_ = 0;
  if (content_) {
    layout_->removeWidget(content_);
    delete content_;
    content_ = nullptr;
  }
  if (!data_) return;
  content_ = new QWidget(this);
  layout_->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setSpacing(0);

  if (data_->customContentViewClass) {
    column->setContentsMargins(kCustomInset, kCustomInset, kCustomInset, kCustomInset);
    custom_ = ZQPreferenceClassLookup::makeView(*data_->customContentViewClass);
    if (custom_) column->addWidget(custom_, 1);
    return;
  }

  column->setContentsMargins(0, kTopInset, 0, 0);
  const auto sections = data_->infos.value_or(std::vector<std::shared_ptr<ZQPreferenceInfo>>());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    auto* section = new ZQPreferenceSectionView(content_);
    column->addWidget(section);
    if (i + 1 != sections.size()) {
      column->addWidget(new Separator(content_));
      ++separators_;
    }
    section->setup(sections[i]);
    sections_.push_back(section);
  }
  column->addStretch(1);
}
