#pragma once
// A colour swatch: the colour drawn over a black-and-white backdrop (so transparency shows),
// darkened while pressed; releasing it opens the shared colour panel, which then edits this
// well until another well takes it. A colour picked there sets the well and sends its action.
#include <functional>

#include <QColor>
#include <QPointer>
#include <QWidget>

class QColorDialog;

class ZQColorWell : public QWidget {
  Q_OBJECT
 public:
  using Action = std::function<void(ZQColorWell*)>;

  explicit ZQColorWell(QWidget* parent = nullptr);
  ~ZQColorWell() override;

  QColor color() const { return color_; }
  // Shows the colour; sends no action.
  void setColor(const QColor& color);
  void setAction(Action action) { action_ = std::move(action); }
  bool isMouseDown() const { return isMouseDown_; }

  // Links the shared panel to this well and shows it.
  void activate(bool exclusive);
  bool isActive() const;
  // The colour picked in the panel while this well is active: shown, then the action is sent.
  void takeColorFromPanel(const QColor& color);

  // The colour drawn: the well's own, or 20 % toward black while pressed.
  QColor shownColor() const;

  // The one colour panel of the application, with alpha editing.
  static QColorDialog* sharedPanel();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QColor color_ = Qt::white;
  bool isMouseDown_ = false;
  Action action_;
};
