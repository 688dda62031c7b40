#pragma once
// A dark canvas on which the gallery places controls in rows, each with a caption above it.
#include <QString>
#include <QWidget>

class ZQGalleryCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit ZQGalleryCanvas(int width);

  // Starts a new row under a section heading.
  void section(const QString& title);
  // Places a control of a size in the current row under its caption; returns the control.
  template <class W>
  W* add(const QString& caption, W* control, QSize size) {
    place(caption, control, size);
    return control;
  }
  // Ends the canvas at the bottom of the last row.
  void finish();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void place(const QString& caption, QWidget* control, QSize size);

  int width_;
  int x_ = 0;
  int y_ = 0;
  int rowHeight_ = 0;
};
