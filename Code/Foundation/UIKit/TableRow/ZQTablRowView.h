#pragma once
// The row view of the application's lists and popover tables: a selected row is veiled in
// faint white with an outline instead of the system highlight.
#include <QWidget>

class ZQTablRowView : public QWidget {
  Q_OBJECT
 public:
  // Raw values as the desktop's selection highlight styles.
  enum class SelectionHighlightStyle { None = -1, Regular = 0 };

  explicit ZQTablRowView(QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  void setSelected(bool on);
  SelectionHighlightStyle selectionHighlightStyle() const { return style_; }
  void setSelectionHighlightStyle(SelectionHighlightStyle s);

  static QColor selectionColor();
  // Draws the selection of a row's bounds (nothing with highlight style none).
  static void drawSelection(QPainter& p, const QRect& bounds, SelectionHighlightStyle style);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool selected_ = false;
  SelectionHighlightStyle style_ = SelectionHighlightStyle::Regular;
};
