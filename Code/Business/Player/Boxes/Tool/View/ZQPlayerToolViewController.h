#pragma once
// The content of the tool popover: a one-column list of the displayed tool items, one row kind
// per item kind. A row click goes to the tool box, an icon click out on the bus; while the
// popover is open the window's controls do not auto-hide.
#include <memory>
#include <vector>

#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

#include "Business/Player/Boxes/Tool/ZQPlayerToolViewDelegate.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"

class ZQPlayerToolViewController;
class ZQPlayerToolPopoverWatcher;
class ZQTablRowView;

// The list itself: rows stacked at their heights; a press on a row selects it.
class ZQPlayerToolTableView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerToolTableView(ZQPlayerToolViewController& controller, QWidget* parent = nullptr);

  void reloadData();
  int numberOfRows() const { return static_cast<int>(rows_.size()); }
  ZQTablRowView* rowView(int row) const;
  // The row's content view (cell, check view, custom view or divider).
  QWidget* viewAtRow(int row) const;
  int selectedRow() const { return selectedRow_; }
  // Selects the row (when it may be selected) and reports the change.
  void selectRow(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int rowAt(int y) const;
  ZQPlayerToolViewController& controller_;
  std::vector<QPointer<ZQTablRowView>> rows_;
  std::vector<QPointer<QWidget>> contents_;
  int selectedRow_ = -1;
};

class ZQPlayerToolViewController : public ZQViewController, public ZQPlayerToolViewCellDelegate {
 public:
  static constexpr int kRowHeight = 30;
  static constexpr int kDivideHeight = 1;
  // Space the content keeps above and below the list.
  static constexpr int kVerticalPadding = 21;

  ZQPlayerToolViewController();
  ~ZQPlayerToolViewController() override;
  std::string className() const override { return "ZQPlayerToolViewController"; }

  const QString kCellIdentifier = "ZQPlayerToolViewCell";
  const QString CellCheck = "ZQPlayerToolViewCheckView";
  std::weak_ptr<ZQPlayerToolViewDelegate> delegate;
  std::vector<ZQPlayerToolItemRef> types;
  bool isPlaying = false;
  QSize preferredContentSize;

  // The items shown: all while playing, else only those not limited to playback.
  std::vector<ZQPlayerToolItemRef> displayedItems() const;
  static std::vector<ZQPlayerToolItemRef> displayedItems(const std::vector<ZQPlayerToolItemRef>& types, bool isPlaying);
  // R: 1 per divider, 30 per other row.
  static int rowsHeight(const std::vector<ZQPlayerToolItemRef>& displayed);
  // W = max(T + 64, 160) with T the widest name in the 12-point system font.
  static int contentWidth(const std::vector<ZQPlayerToolItemRef>& displayed);
  static int contentWidth(double widestName);

  ZQPlayerToolTableView* tableView() const { return tableView_; }
  QScrollArea* tableContainerView() const { return tableContainerView_; }

  // ZQViewController
  void loadView() override;
  void viewWillAppear() override;

  // Rows
  int numberOfRows() const;
  int heightOfRow(int row) const;
  bool shouldSelectRow(int row) const;
  // The content view of a row, reused from the pool by identifier where the kind allows.
  QWidget* viewForRow(int row);
  // A view the table no longer shows: reusable rows go back to the pool, custom views back to
  // their items.
  void recycle(QWidget* view);
  void tableViewSelectionDidChange();
  // Gives every custom view in the list back to its item (parentless).
  void releaseCustomViews();
  void reloadData();

  // ZQPlayerToolViewCellDelegate
  void onToolImageClick(int index) override;

  // Showing and closing of the popover this controller is the delegate of.
  void watchPopover(QWidget* popover);
  void popoverDidShow();
  void popoverDidClose();

 private:
  void setWakeUpHold(bool hold);
  std::vector<QPointer<QWidget>> pool_;
  QPointer<ZQPlayerToolTableView> tableView_;
  QPointer<QScrollArea> tableContainerView_;
  QPointer<QWidget> background_;
  std::unique_ptr<ZQPlayerToolPopoverWatcher> watcher_;
  bool holding_ = false;
};
