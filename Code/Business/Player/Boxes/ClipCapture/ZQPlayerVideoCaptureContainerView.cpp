#include "Business/Player/Boxes/ClipCapture/ZQPlayerVideoCaptureContainerView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"

namespace {

QString clock(double seconds) { return QString::fromStdString(DateTimeUtil::clockText(seconds)); }

QLabel* makeLabel(QWidget* parent, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet("QLabel { color: white; background: transparent; }");
  label->setFont(ZQUIKitStyle::systemFont(12));
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

}  // namespace

ZQPlayerVideoCaptureContainerView::ZQPlayerVideoCaptureContainerView(QWidget* parent) : QWidget(parent) {
  setupSubviews();
}

void ZQPlayerVideoCaptureContainerView::setupSubviews() {
  slider_ = new ZQRangeSlider(this);
  slider_->barHeight = 3;
  slider_->setSliderColor(ZQUIKitStyle::colorFromHex("#0080E9"));
  slider_->onControlChanged = [this](ZQRangeSlider*, bool startMoved) {
    isLeftFouce = startMoved;
    updateSelectionTexts();
  };
  startTime_ = makeLabel(this);
  endTime_ = makeLabel(this);

  leftButton_ = new ZQButton(this);
  leftButton_->setFlat(true);
  leftButton_->setImage(zqPlayerImageNamed("video_capture_left"), ZQButton::kStateOn);
  leftButton_->setState(ZQButton::kStateOn);
  connect(leftButton_, &QPushButton::clicked, this, [this] { onLeftClick(); });
  fineTuneLabel_ = makeLabel(this, QString::fromUtf8(kFineTuneText));
  rightButton_ = new ZQButton(this);
  rightButton_->setFlat(true);
  rightButton_->setImage(zqPlayerImageNamed("video_capture_right"), ZQButton::kStateOn);
  rightButton_->setState(ZQButton::kStateOn);
  connect(rightButton_, &QPushButton::clicked, this, [this] { onRightClick(); });
  captureTime_ = makeLabel(this);

  saveButton_ = new QPushButton(QString::fromUtf8(kSaveText), this);
  saveButton_->setFont(ZQUIKitStyle::systemFont(12));
  saveButton_->setStyleSheet(
      "QPushButton { color: white; background: #208EFF; border: none; border-radius: 1px; }"
      "QPushButton:pressed { background: #0863DC; }");
  connect(saveButton_, &QPushButton::clicked, this, [this] { onSaveClick(); });
  cancelButton_ = new QPushButton(QString::fromUtf8(kCancelText), this);
  cancelButton_->setFont(ZQUIKitStyle::systemFont(12));
  cancelButton_->setStyleSheet("QPushButton { color: white; background: transparent; border: 1px solid #208EFF; }");
  connect(cancelButton_, &QPushButton::clicked, this, [this] { onCancelClick(); });
  layoutSubviews();
}

QString ZQPlayerVideoCaptureContainerView::lengthText() const {
  const double length = slider_ ? slider_->length() : 0;
  return QString::fromUtf8(kLengthPrefix) + clock(static_cast<double>(duration) * length / 1000);
}

void ZQPlayerVideoCaptureContainerView::refreshTexts() {
  if (startTime_) startTime_->setText(clock(0));
  if (endTime_) endTime_->setText(clock(static_cast<double>(duration / 1000)));
  if (captureTime_) captureTime_->setText(lengthText());
  layoutSubviews();
}

void ZQPlayerVideoCaptureContainerView::updateSelectionTexts() {
  if (!slider_) return;
  const SelectionRange sel = slider_->selection();
  const double s = (slider_->maxValue - slider_->minValue) * sel.start + slider_->minValue;
  const double e = (slider_->maxValue - slider_->minValue) * sel.end + slider_->minValue;
  if (startTime_) startTime_->setText(clock(static_cast<double>(duration) * s / 1000));
  if (endTime_) endTime_->setText(clock(static_cast<double>(duration) * e / 1000));
  if (captureTime_) captureTime_->setText(lengthText());
  layoutSubviews();
}

SelectionRange ZQPlayerVideoCaptureContainerView::fineTuned(const SelectionRange& selection, bool startKnob,
                                                           bool forward, int64_t duration, double minValue,
                                                           double maxValue) {
  const double span = maxValue - minValue;
  if (duration <= 0 || span <= 0) return selection;
  const double fraction = startKnob ? selection.start : selection.end;
  double v = (fraction * span + minValue) * static_cast<double>(duration) + (forward ? kStepMs : -kStepMs);
  v = forward ? std::min(v, static_cast<double>(duration)) : std::max(v, 0.0);
  double moved = (v / static_cast<double>(duration) - minValue) / span;
  SelectionRange out = selection;
  // The start stays at or before the end, whichever knob moves.
  if (startKnob) {
    out.start = std::min(moved, selection.end);
  } else {
    out.end = std::max(moved, selection.start);
  }
  return out;
}

void ZQPlayerVideoCaptureContainerView::fineTune(bool forward) {
  if (!slider_) return;
  const SelectionRange old = slider_->selection();
  const SelectionRange now = fineTuned(old, isLeftFouce, forward, duration, slider_->minValue, slider_->maxValue);
  if (now == old) return;
  const bool startMoved = now.start != old.start;
  slider_->setSelection(now);
  slider_->isStartChanged = startMoved;
  if (startMoved) emit slider_->startChanged();
  if (now.end != old.end) emit slider_->endChanged();
  emit slider_->lengthChanged();
  if (slider_->onControlChanged) slider_->onControlChanged(slider_, startMoved);
  slider_->update();
}

void ZQPlayerVideoCaptureContainerView::onLeftClick() { fineTune(false); }

void ZQPlayerVideoCaptureContainerView::onRightClick() { fineTune(true); }

void ZQPlayerVideoCaptureContainerView::onCancelClick() {
  hide();
  setParent(nullptr);
  deleteLater();
}

void ZQPlayerVideoCaptureContainerView::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void ZQPlayerVideoCaptureContainerView::layoutSubviews() {
  if (!slider_) return;
  const int w = width(), h = height();
  const QRect bar(58, h - 40 - 18, std::max(0, w - 116), 18);
  slider_->setGeometry(bar);
  const SelectionRange sel = slider_->selection();
  const double s = (slider_->maxValue - slider_->minValue) * sel.start + slider_->minValue;
  const double e = (slider_->maxValue - slider_->minValue) * sel.end + slider_->minValue;
  for (QLabel* label : {startTime_.data(), endTime_.data(), captureTime_.data(), fineTuneLabel_.data()}) {
    if (label) label->adjustSize();
  }
  if (startTime_) {
    const int right = bar.x() + static_cast<int>(std::lround(s * bar.width()));
    startTime_->move(right - startTime_->width(), bar.y() - startTime_->height());
  }
  if (endTime_) {
    const int left = bar.x() + bar.width() + static_cast<int>(std::lround(e * bar.width())) - bar.width();
    endTime_->move(left, bar.y() - endTime_->height());
  }
  const QRect left(bar.x(), bar.bottom() + 1 + 15, 6, 10);
  leftButton_->setGeometry(left);
  const int centreY = left.center().y();
  fineTuneLabel_->move(left.right() + 1 + 10, centreY - fineTuneLabel_->height() / 2);
  const QRect right(fineTuneLabel_->geometry().right() + 1 + 10, centreY - 5, 6, 10);
  rightButton_->setGeometry(right);
  captureTime_->move(right.right() + 1 + 30, centreY - captureTime_->height() / 2);
  const QRect save(bar.right() + 1 - 64, centreY - 11, 64, 22);
  saveButton_->setGeometry(save);
  cancelButton_->setGeometry(save.x() - 10 - 64, save.y(), 64, 22);
}

void ZQPlayerVideoCaptureContainerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 230));
}
