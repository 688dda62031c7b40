#include "Business/Player/Boxes/Gif/ZQPlayerGifView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifSettings.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"

namespace {

QString stopTitle() { return ZQUIKitStyle::localized("boxes.tool.gif.stop", "停止录制"); }

int stopTitleWidth() { return QFontMetrics(ZQUIKitStyle::systemFont(14)).horizontalAdvance(stopTitle()); }

QString clock(int64_t seconds) {
  return QString::fromStdString(DateTimeUtil::clockText(static_cast<double>(seconds)));
}

}  // namespace

ZQPlayerGifView::ZQPlayerGifView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

ZQPlayerGifView::~ZQPlayerGifView() = default;

int64_t ZQPlayerGifView::gifTime() { return ZQPlayerGifSettings::countdownSeconds(); }

int ZQPlayerGifView::preferredWidth() { return stopTitleWidth() + 140; }

void ZQPlayerGifView::setupSubviews() {
  stopButton_ = new QPushButton(stopTitle(), this);
  stopButton_->setObjectName(QStringLiteral("gifStopButton"));
  stopButton_->setFlat(true);
  stopButton_->setCursor(Qt::PointingHandCursor);
  stopButton_->setStyleSheet(
      "QPushButton { color: white; background: transparent; border: 1px solid #BDC2D0; border-radius: 1px; }");
  connect(stopButton_, &QPushButton::clicked, this, [this] { stopButtonAction(); });

  indicator_ = new ZQButton(this);
  indicator_->setImage(zqPlayerImageNamed("gif_play"), ZQButton::kStateOff);
  indicator_->setImage(zqPlayerImageNamed("pause"), ZQButton::kStateOn);
  indicator_->setFlat(true);
  indicator_->setState(ZQButton::kStateOff);  // the recording mark; the pause picture is its alternate

  time_ = new QLabel(this);
  time_->setObjectName(QStringLiteral("gifTimeText"));
  time_->setStyleSheet("QLabel { color: white; background: transparent; }");
  time_->setFont(ZQUIKitStyle::systemFont(12));
  time_->setAlignment(Qt::AlignCenter);
  startCountdown();
  time_->setText(clock(gifTime()));
  layoutSubviews();
}

void ZQPlayerGifView::startCountdown() {
  if (timer_) {
    timer_->stop();
    timer_->deleteLater();
  }
  counter_ = gifTime();
  finished_ = false;
  // A main-thread timer: the counter, the text and the end all live on the main thread.
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMs);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { tick(); });
  timer_->start();
}

void ZQPlayerGifView::tick() {
  if (finished_) return;
  if (counter_ > 0) {
    --counter_;
    if (time_) time_->setText(clock(counter_));
    return;
  }
  stopButtonAction();
}

void ZQPlayerGifView::stopButtonAction() {
  if (finished_) return;
  finished_ = true;
  if (timer_) {
    timer_->stop();
    timer_->deleteLater();
    timer_ = nullptr;
  }
  // The engines finish the file before anyone is told it is there.
  if (auto manager = boxManager.lock()) {
    if (auto engines = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(manager->id())) {
      for (const auto& engine : *engines) {
        if (auto player = engine->player()) player->stopRecordGIF();
      }
    }
  }
  hide();
  if (auto target = delegate.lock()) target->gifViewDidFinishRecording();
}

void ZQPlayerGifView::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void ZQPlayerGifView::layoutSubviews() {
  const int h = height();
  if (stopButton_) {
    const int w = stopTitleWidth() + 6;
    stopButton_->setGeometry(width() - 7 - w, (h - 26) / 2, w, 26);
  }
  if (indicator_) indicator_->setGeometry(14, (h - 18) / 2, 18, 18);
  if (time_) {
    const QSize hint = time_->sizeHint();
    time_->setGeometry(46, (h - hint.height()) / 2, hint.width() + 8, hint.height());
  }
}

void ZQPlayerGifView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 2, 2);
  p.fillPath(path, QColor(0, 0, 0, 153));
}
