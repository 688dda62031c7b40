#pragma once
// One row of the sort popover: the order's title, and the direction arrow on the chosen row.
#include <QWidget>
#include <functional>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListSortManager.h"

class ZQLabel;
class QLabel;

class ZQPlayerPlayListSortViewCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerPlayListSortViewCell(QWidget* parent = nullptr);

  void configure(ZQPlayListSortType sortType, bool decrease, bool selected);
  // Called when the row is clicked.
  std::function<void()> onClick;

  ZQLabel* titleLabel() const { return titleLabel_; }
  QLabel* icon() const { return icon_; }
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ZQLabel* titleLabel_;
  QLabel* icon_;
  bool selected_ = false;
};
