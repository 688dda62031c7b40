#pragma once
// The one-column list of the play-mode popover: rows of the kit's row view, each holding the
// cell its data source makes, selected by a click. A selection made in code is not reported;
// every click is, also one on the row already selected.
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Foundation/UIKit/TableRow/ZQTablRowView.h"

class ZQPlayerPlayModeTableView : public QWidget {
  Q_OBJECT
 public:
  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual int numberOfRows() = 0;
    virtual int heightOfRow(int row) = 0;
    // The cell for the row; reusable is the cell the row showed before, or null.
    virtual QWidget* cellForRow(int row, QWidget* reusable) = 0;
    // The user clicked the row (now the selected one).
    virtual void selectionDidChange(int row) = 0;
  };

  explicit ZQPlayerPlayModeTableView(QWidget* parent = nullptr);

  // The data source outlives the table (it is the table's owner).
  DataSource* dataSource = nullptr;

  // Asks the data source for every row again; the selection is kept when the row still exists.
  void reloadData();
  // Replaces the selection; -1 selects nothing. Not reported to the data source.
  void selectRow(int row);
  int selectedRow() const { return selectedRow_; }
  int numberOfRows() const { return static_cast<int>(rows_.size()); }
  ZQTablRowView* rowView(int row) const;
  QWidget* cellAt(int row) const;
  // The row under a point of the table, -1 for none.
  int rowAt(const QPoint& point) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void layoutRows();

  struct Row {
    QPointer<ZQTablRowView> view;
    QPointer<QWidget> cell;
  };
  std::vector<Row> rows_;
  int selectedRow_ = -1;
};
