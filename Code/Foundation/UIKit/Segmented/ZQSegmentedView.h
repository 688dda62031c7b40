#pragma once
// A row of equally wide text buttons of which one is selected (blue), with thin separators,
// and a callback when the user selects another one.
#include <QAbstractButton>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

// One segment: a flat button filled with its background colour, white title at alpha 0.9.
class ZQSegmentButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ZQSegmentButton(const QString& title, QWidget* parent = nullptr);
  int tag = 0;
  QColor backgroundColor;
  void setBackgroundColor(const QColor& c) { backgroundColor = c; update(); }

 protected:
  void paintEvent(QPaintEvent*) override;
};

class ZQSegmentedView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQSegmentedView(QWidget* parent = nullptr);

  std::function<void()> actionBlock;
  std::optional<int> selectedIndex = 0;

  const std::optional<QStringList>& titles() const { return titles_; }
  const std::vector<ZQSegmentButton*>& btns() const { return btns_; }

  // Replaces all segments; the view's size, selectedIndex and actionBlock are set before.
  void reload(const std::optional<QStringList>& titles);

  struct Layout {
    std::vector<QRectF> buttons;
    std::vector<QRectF> separators;
  };
  // Buttons side by side; a separator after each whose title differs from the last title.
  static Layout layout(const QStringList& titles, const QSizeF& size);

  static QColor selectedColor();
  static QColor normalColor();

 private:
  void onBtnAction(ZQSegmentButton* sender);

  std::optional<QStringList> titles_;
  std::vector<ZQSegmentButton*> btns_;
};
