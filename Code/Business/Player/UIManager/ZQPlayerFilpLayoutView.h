#pragma once
// The topmost layer: host of notices and the right-side panel, and the window's drop target,
// which hands drags and drops to its delegate. Drops anywhere on the layer stack arrive here.
#include <memory>

#include <QPointer>

#include "Business/Player/UIManager/ZQPlayerFilpLayoutViewDelegate.h"
#include "Business/Player/UIManager/ZQPlayerLayerView.h"

class QDropEvent;

class ZQPlayerFilpLayoutView : public ZQPlayerLayerView {
  Q_OBJECT
 public:
  explicit ZQPlayerFilpLayoutView(QWidget* parent = nullptr);

  std::weak_ptr<ZQPlayerFilpLayoutViewDelegate> delegate;

  // The drag operation offered: none without a delegate.
  int draggingEntered(const QMimeData& data);
  // False without a delegate.
  bool performDragOperation(const QMimeData& data);

  // Takes the drags that reach the container the layers fill (the layer itself lets the
  // pointer through where it has no children, so the container is where most drops land).
  void watchDropsOf(QWidget* container);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool handleDrag(QEvent* event);
  QPointer<QWidget> container_;
};
