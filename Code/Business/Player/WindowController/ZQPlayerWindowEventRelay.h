#pragma once
// Watches one player window for its controller: resizes, state changes and activation of the
// window itself, and (application-wide) every mouse and wheel event that reaches a widget of
// that window, once, at the widget that first receives it.
#include <memory>

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZQPlayerWindowController;

class ZQPlayerWindowEventRelay : public QObject {
  Q_OBJECT
 public:
  ZQPlayerWindowEventRelay(QWidget* window, std::weak_ptr<ZQPlayerWindowController> controller);
  ~ZQPlayerWindowEventRelay() override;

  // Whether an event reaching a widget is the first delivery of a mouse or wheel event of the
  // window (Qt re-sends ignored events to the parents as non-spontaneous copies).
  static bool isFirstDeliveryOfInput(QObject* watched, QEvent* event, const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::weak_ptr<ZQPlayerWindowController> controller_;
};
