#pragma once
// The toast: a dark rounded message box with an optional icon that fades in over the middle
// of a view, stays for a given time and fades out.
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "Foundation/UIKit/Toast/ZQToastClock.h"

class ZQImageView;
class ZQLabel;
class QGraphicsOpacityEffect;

class ToastView : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kHeight = 50;
  static constexpr double kInset = 24;
  static constexpr double kIconGap = 8;
  static constexpr double kFade = 0.25;

  explicit ToastView(QWidget* parent = nullptr);

  ZQImageView* icon();
  ZQLabel* lbl();

  void configure(const QString& message, const QImage& image);

  struct Layout {
    QSizeF size;
    std::optional<QRectF> icon;
    QRectF label;
  };
  // Content-sized toast: insets of 24 on both sides, 8 between icon and label.
  static Layout layoutFor(const QSizeF& labelSize, const std::optional<QSizeF>& iconSize, double height = kHeight);
  QSize sizeHint() const override;

  QGraphicsOpacityEffect* opacityEffect() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void applyLayout();

  ZQImageView* icon_ = nullptr;
  ZQLabel* lbl_ = nullptr;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  bool hasIcon_ = false;
};

namespace ZQToast {
// Shows a toast over the host and removes it again after duration seconds plus its fade-out;
// returns at once. Main thread only.
QPointer<ToastView> showToast(QWidget* host, const QString& message, const QImage& image = QImage(),
                              double duration = 1.5, ZQToastClock& clock = ZQToastClock::standard());
}  // namespace ZQToast
