#pragma once
// The content of the sort popover: four orders, the chosen one highlighted with its direction.
// The stored choice is read when the view first shows; choosing the current order again flips
// the direction. Each choice is stored and reported to the delegate.
#include <QWidget>
#include <optional>
#include <vector>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListSortManager.h"

class ZQPlayerPlayListSortViewCell;

class ZQPlayerPlayListSortViewControllerDelegate {
 public:
  virtual ~ZQPlayerPlayListSortViewControllerDelegate() = default;
  virtual void sortViewControllerDidSelect() = 0;
};

class ZQPlayerPlayListSortViewController : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 30;
  static constexpr int kTableHeight = 140;

  explicit ZQPlayerPlayListSortViewController(QWidget* parent = nullptr);

  std::optional<ZQPlayListSortType> sortType() const { return sortType_; }
  std::optional<ZQPlayListSortIncreaseDecreaseType> sortIncreaseDecreaseType() const { return sortIncreaseDecreaseType_; }
  // Held weakly in spirit: the owner clears it before it goes.
  ZQPlayerPlayListSortViewControllerDelegate* delegate = nullptr;

  // Reads the stored choice and builds the rows; runs once, on first show.
  void loadView();
  bool isViewLoaded() const { return viewLoaded_; }
  // The user picked a row.
  void selectRow(int row);
  // Largest title width in the 12-point font, plus the row's paddings; at least 130.
  static int contentWidth();

  const std::vector<ZQPlayerPlayListSortViewCell*>& cells() const { return cells_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void reloadTable();

  std::optional<ZQPlayListSortType> sortType_;
  std::optional<ZQPlayListSortIncreaseDecreaseType> sortIncreaseDecreaseType_;
  bool viewLoaded_ = false;
  QWidget* tableContainerView_;
  std::vector<ZQPlayerPlayListSortViewCell*> cells_;
};
