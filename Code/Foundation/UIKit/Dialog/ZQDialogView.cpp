// Dialog content set-up, layout and button handling.
#include "Foundation/UIKit/Dialog/ZQDialogView.h"

#include <QPainter>

#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Dialog/ZQDialogSizing.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TextField/ZQTextField.h"
#include "Platform/Geometry/ZQAnchor.h"

ZQDialogView::ZQDialogView(QWidget* parent) : QWidget(parent) {
  leftButton()->addTarget(this, &ZQDialogView::onLeftClick);
  rightButton()->addTarget(this, &ZQDialogView::onRightClick);
  // Created in stacking order: title, message, detail, left button, right button.
  title();
  message();
  detail();
  leftButton()->raise();
  rightButton()->raise();
}

ZQTextField* ZQDialogView::makeText(const QFont& font, const QColor& color, int lines, bool wordWrap) {
  auto* f = new ZQTextField(this);
  f->setEditable(false);
  f->setFont(font);
  f->setTextColor(color);
  f->setTextAlignment(Qt::AlignHCenter);
  f->setMaximumNumberOfLines(lines);
  f->setLineBreakMode(wordWrap ? ZQLineBreakMode::WordWrapping : ZQLineBreakMode::CharWrapping);
  f->setTruncatesLastVisibleLine(true);
  f->setAllowsExpansionToolTips(true);
  return f;
}

ZQTextField* ZQDialogView::title() {
  if (!title_) title_ = makeText(ZQDialogSizing::titleFont(), Qt::white, 1, false);
  return title_;
}

ZQTextField* ZQDialogView::message() {
  if (!message_) message_ = makeText(ZQDialogSizing::messageFont(), ZQUIKitStyle::colorFromHex("#B3FFFFFF"), 2, true);
  return message_;
}

ZQTextField* ZQDialogView::detail() {
  if (!detail_) detail_ = makeText(ZQDialogSizing::detailFont(), ZQUIKitStyle::colorFromHex("#B3FFFFFF"), 3, true);
  return detail_;
}

ZQButton* ZQDialogView::leftButton() {
  if (!leftButton_) {
    leftButton_ = new ZQButton(this);
    leftButton_->setCellNormalBackgroundColor(ZQUIKitStyle::gray());
    leftButton_->setCellHighlightedBackgroundColor(ZQUIKitStyle::gray());
    leftButton_->setCellCornerRadius(4);
  }
  return leftButton_;
}

ZQButton* ZQDialogView::rightButton() {
  if (!rightButton_) {
    rightButton_ = new ZQButton(this);
    rightButton_->setCellNormalBackgroundColor(ZQUIKitStyle::colorFromHex("#FF2E6DFF"));
    rightButton_->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#FF2E6DFF"));
    rightButton_->setCellCornerRadius(4);
  }
  return rightButton_;
}

void ZQDialogView::configure(const QString& title, const QString& message, const QString& detail, double height,
                             double width, const QString& leftTitle, const QString& rightTitle,
                             std::function<void()> onCancel, std::function<void()> onConfirm) {
  this->title()->setText(title);
  this->message()->setText(message);
  this->detail()->setText(detail);
  leftButton()->setTitle(leftTitle);
  rightButton()->setTitle(rightTitle);
  this->onCancel = std::move(onCancel);
  onConfim = std::move(onConfirm);
  resize(static_cast<int>(width), static_cast<int>(height));
  applyLayout();
}

void ZQDialogView::applyLayout() {
  const auto f = ZQDialogSizing::frames(size(), ZQDialogSizing::titleHeight(title_->stringValue()),
                                        ZQDialogSizing::messageHeight(message_->stringValue()),
                                        ZQDialogSizing::detailHeight(detail_->stringValue()));
  using zq::geometry::pixelAligned;
  title_->setGeometry(pixelAligned(f.title));
  message_->setGeometry(pixelAligned(f.message));
  detail_->setGeometry(pixelAligned(f.detail));
  leftButton_->setGeometry(pixelAligned(f.leftButton));
  rightButton_->setGeometry(pixelAligned(f.rightButton));
}

void ZQDialogView::resizeEvent(QResizeEvent*) { applyLayout(); }

void ZQDialogView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
}

void ZQDialogView::onLeftClick(ZQButton*) {
  if (onCancel) onCancel();
  if (QWidget* w = window(); w && w != this) w->close();
}

void ZQDialogView::onRightClick(ZQButton*) {
  if (onConfim) onConfim();
  if (QWidget* w = window(); w && w != this) w->close();
}
