// Rows of the tool popover.
#include "Business/Player/Boxes/Tool/View/ZQPlayerToolViewCell.h"

#include <QPainter>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
constexpr int kInset = 10;
constexpr int kControlSide = 16;

void centreLeft(QWidget* view, const QSize& host) {
  if (!view) return;
  const QSize hint = view->sizeHint();
  const int width = std::max(0, std::min(hint.width(), host.width() - 2 * kInset - kControlSide));
  view->setGeometry(kInset, (host.height() - hint.height()) / 2, width, hint.height());
}

void centreRight(QWidget* view, const QSize& host) {
  if (view) view->setGeometry(host.width() - kInset - kControlSide, (host.height() - kControlSide) / 2, kControlSide, kControlSide);
}
}  // namespace

ZQPlayerToolViewCell::ZQPlayerToolViewCell(QWidget* parent) : QWidget(parent) {
  titleLabel_ = new QLabel(this);
  titleLabel_->setFont(ZQUIKitStyle::systemFont(12));
  titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette palette = titleLabel_->palette();
  palette.setColor(QPalette::WindowText, ZQUIKitStyle::white(0.9));
  titleLabel_->setPalette(palette);
  modeIcon_ = new ZQButton(this);
  modeIcon_->setObjectName("toolRowIcon");
  // A plain image button: a drawing cell would paint only a background and a title, never the icon.
  modeIcon_->addTarget(this, [this](ZQButton*) { onImageClick(); });
}

void ZQPlayerToolViewCell::onImageClick() {
  if (delegate) delegate->onToolImageClick(index);
}

void ZQPlayerToolViewCell::resizeEvent(QResizeEvent*) {
  centreLeft(titleLabel_, size());
  centreRight(modeIcon_, size());
}

ZQPlayerToolViewCheckView::ZQPlayerToolViewCheckView(QWidget* parent) : QWidget(parent) {
  text_ = new ZQLabel(this);
  text_->setFont(ZQUIKitStyle::systemFont(12));
  text_->setTextColor(ZQUIKitStyle::white(0.9));
  resetCheck();
}

void ZQPlayerToolViewCheckView::resetCheck() {
  delete check_.data();
  check_ = new QCheckBox(this);
  check_->setText(QString());
  centreRight(check_, size());
  check_->show();
}

void ZQPlayerToolViewCheckView::resizeEvent(QResizeEvent*) {
  centreLeft(text_, size());
  centreRight(check_, size());
}

ZQPlayerToolDivideView::ZQPlayerToolDivideView(int width, QWidget* parent) : QWidget(parent) {
  resize(std::max(0, width), kHeight);
}

void ZQPlayerToolDivideView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor(0x97, 0x97, 0x97, 0x40));
}

ZQPlayerPlayToolPopBgView::ZQPlayerPlayToolPopBgView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQPlayerPlayToolPopBgView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 102)); }
