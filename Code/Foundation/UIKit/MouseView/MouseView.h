#pragma once
// A view that reports left mouse-up, left mouse-down and right mouse-up to a weakly held delegate.
#include <QWidget>
#include <memory>

class QMouseEvent;

// Every operation is optional: the empty bodies are what a delegate that lacks one answers.
class MouseViewEvent {
 public:
  virtual ~MouseViewEvent() = default;
  virtual void onMouseUpWith(QMouseEvent* event) {}
  virtual void onMouseDownWith(QMouseEvent* event) {}
  virtual void onRightMouseUpWith(QMouseEvent* event) {}
};

class MouseView : public QWidget {
  Q_OBJECT
 public:
  explicit MouseView(QWidget* parent = nullptr);

  std::weak_ptr<MouseViewEvent> event;

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
};
