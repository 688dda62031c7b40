// The page: rebuild, sections and separators, custom content.
#include "Business/Preference/View/PageView/ZQPreferencePageView.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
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

// Keeps the wheel from a control the user has not picked: ignored there, it goes on to the
// scrolled page, which moves instead of the setting.
class WheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->hasFocus()) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

ZQPreferencePageView::ZQPreferencePageView(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), wheelGuard_(new WheelGuard(this)) {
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
    guardWheel();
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
  guardWheel();
}

void ZQPreferencePageView::guardWheel() {
  if (!content_) return;
  for (QWidget* control : content_->findChildren<QWidget*>()) {
    if (!qobject_cast<QComboBox*>(control) && !qobject_cast<QAbstractSpinBox*>(control) &&
        !qobject_cast<QAbstractSlider*>(control))
      continue;
    if (qobject_cast<QScrollBar*>(control)) continue;  // a list's own scroll bar keeps its wheel
    // Picked by a click or the Tab key, never by the wheel passing over it.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(wheelGuard_);
  }
}
