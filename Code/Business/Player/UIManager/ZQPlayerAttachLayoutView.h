#pragma once
// The controls layer: a shadow strip along the top (26 points) and one along the bottom (60
// points), under the controls that boxes attach here.
#include <QLabel>
#include <QPointer>

#include "Business/Player/UIManager/ZQPlayerLayerView.h"

class ZQPlayerAttachLayoutView : public ZQPlayerLayerView {
  Q_OBJECT
 public:
  static constexpr int kTopShadowHeight = 26;
  static constexpr int kBottomShadowHeight = 60;

  explicit ZQPlayerAttachLayoutView(QWidget* parent = nullptr);

  QLabel* topShadow() const { return topShadow_; }
  QLabel* bottomShadow() const { return bottomShadow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QLabel> topShadow_;
  QPointer<QLabel> bottomShadow_;
};
