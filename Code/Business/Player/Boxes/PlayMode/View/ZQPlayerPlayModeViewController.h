#pragma once
// The content of the play-mode popover: the five modes of the shared manager in a list, the
// selected one marked; a click on a row hands its mode to the delegate.
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeTableView.h"
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewControllerDelegate.h"

class ZQPlayerPlayModeViewController : public QWidget, public ZQPlayerPlayModeTableView::DataSource {
  Q_OBJECT
 public:
  static constexpr const char* kColumnIdentifier = "head";
  static constexpr int kRowHeight = 30;
  static constexpr int kMinWidth = 130;
  static constexpr int kHeight = 170;
  static constexpr int kTableHeight = 160;

  // The view is built at once, as wide as the widest mode name needs.
  explicit ZQPlayerPlayModeViewController(QWidget* parent = nullptr);

  std::weak_ptr<ZQPlayerPlayModeViewControllerDelegate> delegate;
  QPointer<ZQPlayerPlayModeTableView> tableView;
  QPointer<QScrollArea> tableContainerView;

  // The width the names need: the widest in the system font of size 12, the icon, the gaps and
  // the trailing room, never below 130.
  static int popoverWidth(const std::vector<std::string>& names);
  QSize preferredContentSize() const { return preferredContentSize_; }

  // --- ZQPlayerPlayModeTableView::DataSource ---
  int numberOfRows() override;
  int heightOfRow(int row) override;
  QWidget* cellForRow(int row, QWidget* reusable) override;
  void selectionDidChange(int row) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void viewDidLoad();
  // Puts the dimming into the view's container, below the view.
  void viewWillAppear();

  QSize preferredContentSize_;
  QPointer<QWidget> background_;
};
