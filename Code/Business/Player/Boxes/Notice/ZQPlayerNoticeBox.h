#pragma once
// Short notices of a player window: up to two lines of large white text near the bottom left of
// the video, fading out two seconds after the last one was asked for.
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"

class QGraphicsOpacityEffect;

class ZQPlayerNoticeBox : public ZQPlayerBaseBox, public ZQPlayerNoticeBoxInterface {
 public:
  static constexpr int kShowMs = 2000;
  static constexpr int kFadeMs = 250;
  static constexpr int kSideInset = 16;
  static constexpr int kBottomInset = 80;
  static constexpr int kMaxLines = 2;

  ZQPlayerNoticeBox();
  ~ZQPlayerNoticeBox() override;
  std::string className() const override { return "ZQPlayerNoticeBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;

  // ZQPlayerNoticeBoxInterface
  void showNotice(const QString& text) override;
  // Fades the notice out; the text stays in place, invisible, until the next notice.
  void dismissNoti();

  QLabel* notiText() const { return notiText_; }
  double notiAlpha() const;
  bool isDismissPending() const { return dismissNotiTimer_ && dismissNotiTimer_->isActive(); }

 private:
  void layoutNotice();

  QPointer<QLabel> notiText_;
  QPointer<QGraphicsOpacityEffect> opacity_;
  QPointer<QTimer> dismissNotiTimer_;
};
