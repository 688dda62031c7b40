#pragma once
// A full-size layer of the stack that takes the pointer only where it has children: elsewhere
// clicks, hover and drops fall through to the layers below, as with views stacked in a window.
#include <QWidget>

class ZQPlayerLayerView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerLayerView(QWidget* parent = nullptr);

  // The region the layer answers for: the union of its visible children.
  QRegion hitRegion() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleMaskUpdate();
  void updateMask();
  bool maskUpdatePending_ = false;
};
