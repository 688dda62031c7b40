// The notice text in the window's drop layer, with its timer and fade.
#include "Business/Player/Boxes/Notice/ZQPlayerNoticeBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerNoticeBox::ZQPlayerNoticeBox() = default;

ZQPlayerNoticeBox::~ZQPlayerNoticeBox() {
  if (dismissNotiTimer_) dismissNotiTimer_->deleteLater();
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerNoticeBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) registerRole<ZQPlayerNoticeBoxInterface>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerNoticeBox::boxLoadView() {
  auto ui = UIManager();
  if (!ui || !ui->flipLayout || notiText_) return;
  notiText_ = new QLabel(ui->flipLayout);
  notiText_->setText(QString());
  notiText_->setTextInteractionFlags(Qt::NoTextInteraction);
  notiText_->setAttribute(Qt::WA_TransparentForMouseEvents);  // drops and clicks pass through
  notiText_->setAttribute(Qt::WA_TranslucentBackground);
  notiText_->setStyleSheet("QLabel { color: rgba(255, 255, 255, 230); background: transparent; }");
  QFont font = notiText_->font();
  font.setBold(true);
  font.setPixelSize(20);
  notiText_->setFont(font);
  notiText_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  notiText_->setWordWrap(true);
  opacity_ = new QGraphicsOpacityEffect(notiText_);
  opacity_->setOpacity(0);
  notiText_->setGraphicsEffect(opacity_);
  ZQHostFollower::follow(notiText_, ui->flipLayout, [label = QPointer<QLabel>(notiText_)](const QRect& host) {
    const int width = std::max(0, host.width() - 2 * kSideInset);
    int height = 0;
    if (label) {
      // At most two lines: a longer text is cut after the second.
      const int lines = label->fontMetrics().lineSpacing() * kMaxLines;
      height = std::min(label->heightForWidth(width), lines);
      if (height < 0) height = lines;
    }
    return QRect(kSideInset, host.height() - kBottomInset - height, width, height);
  });
  notiText_->show();
}

void ZQPlayerNoticeBox::layoutNotice() {
  // The follower runs at every resize of the layer; a new text needs its height now.
  if (notiText_ && notiText_->parentWidget()) {
    QResizeEvent resize(notiText_->parentWidget()->size(), notiText_->parentWidget()->size());
    QCoreApplication::sendEvent(notiText_->parentWidget(), &resize);
  }
}

double ZQPlayerNoticeBox::notiAlpha() const { return opacity_ ? opacity_->opacity() : 0; }

void ZQPlayerNoticeBox::showNotice(const QString& text) {
  if (!notiText_) return;  // asked before the window loaded: nothing to show it in
  notiText_->setText(text);
  layoutNotice();
  if (opacity_) {
    for (auto* animation : opacity_->findChildren<QPropertyAnimation*>()) animation->stop();
    opacity_->setOpacity(1);
  }
  if (dismissNotiTimer_) {
    dismissNotiTimer_->stop();
    dismissNotiTimer_->deleteLater();
    dismissNotiTimer_ = nullptr;
  }
  dismissNotiTimer_ = new QTimer(notiText_);
  dismissNotiTimer_->setSingleShot(true);
  dismissNotiTimer_->setInterval(kShowMs);
  std::weak_ptr<ZQPlayerBaseBox> weakSelf = weak_from_this();
  QObject::connect(dismissNotiTimer_, &QTimer::timeout, notiText_, [weakSelf] {
    if (auto self = std::static_pointer_cast<ZQPlayerNoticeBox>(weakSelf.lock())) self->dismissNoti();
  });
  dismissNotiTimer_->start();
}

void ZQPlayerNoticeBox::dismissNoti() {
  if (dismissNotiTimer_) {
    dismissNotiTimer_->deleteLater();
    dismissNotiTimer_ = nullptr;
  }
  if (!opacity_) return;
  auto* fade = new QPropertyAnimation(opacity_, "opacity", opacity_);
  fade->setDuration(kFadeMs);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  fade->setEndValue(0.0);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}
