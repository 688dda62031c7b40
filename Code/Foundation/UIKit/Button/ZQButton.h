#pragma once
// The application's button: a title colour and an image per state (0 off, 1 on), paddings,
// an enabled flag of its own that gates its action without changing its look, and an optional
// drawing cell that paints a rounded background once any cell colour or radius is set.
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <map>
#include <memory>

#include "Foundation/UIKit/Button/ZQButtonCell.h"

// An empty companion of the button.
class ButtonState {};

class ZQButton : public QPushButton {
  Q_OBJECT
  // Read by the widget report of whole-program tests.
  Q_PROPERTY(QString stringValue READ title)
  Q_PROPERTY(bool truncated READ isTruncated)
  Q_PROPERTY(bool allowsExpansionToolTips READ allowsExpansionToolTips)
 public:
  using Action = std::function<void(ZQButton*)>;

  static constexpr int kStateOff = 0;
  static constexpr int kStateOn = 1;
  // Pseudo-states of setColor: the cell's normal and highlighted text colours.
  static constexpr int kCellNormalText = 101;
  static constexpr int kCellHighlightedText = 102;

  explicit ZQButton(QWidget* parent = nullptr);
  ~ZQButton() override;

  void setColor(const QColor& color, int state);
  void setImage(const QImage& image, int state);

  // The button's own action, sent only while its own flag is enabled. A null target leaves an
  // earlier connection to the button's clicks in place.
  void addTarget(QObject* target, Action action);
  template <class T>
  void addTarget(T* target, void (T::*action)(ZQButton*)) {
    addTarget(static_cast<QObject*>(target),
              target && action ? Action([target, action](ZQButton* b) { (target->*action)(b); }) : Action());
  }

  // Cell styling; every write makes the cell the button's drawing.
  void setCellNormalBackgroundColor(const QColor& c);
  void setCellHighlightedBackgroundColor(const QColor& c);
  void setCellCornerRadius(double r);
  const ZQButtonCell& cell() const { return *cell_; }
  bool usesCell() const { return cellInstalled_; }

  int state() const { return state_; }
  void setState(int state);

  // The button's own enabled flag: it gates the action and leaves the look unchanged.
  bool isEnabled() const { return isEnable_; }
  void setEnabled(bool on) { isEnable_ = on; }

  QString title() const { return QPushButton::text(); }
  void setTitle(const QString& title);

  double horizontalPadding = 0;
  double verticalPadding = 0;
  double verticalImagePadding = 0;
  double horizontalImagePadding = 0;

  void setTitleAlignment(Qt::Alignment a);
  Qt::Alignment titleAlignment() const { return alignment_; }

  // Colour and image shown for the current state.
  QColor currentTitleColor() const;
  QImage currentImage() const;
  // The rule for the title colour: the state's own, else the on colour when it is the only
  // one stored, else white.
  static QColor titleColor(const std::map<int, QColor>& colors, int state);

  // True when the title does not fit where the button draws it and is shown cut.
  bool isTruncated() const;
  // A cut title shows whole in a tool tip when the button has none of its own.
  bool allowsExpansionToolTips() const { return true; }

  QSize sizeHint() const override;
  // Size of the content without paddings.
  QSize contentSize() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent*) override;

 private:
  void innerAction();
  void installCell();

  std::map<int, QColor> colorDic_;
  std::map<int, QImage> imageDic_;
  std::unique_ptr<ZQButtonCell> cell_;
  bool cellInstalled_ = false;
  QPointer<QObject> target_;
  Action action_;
  bool isEnable_ = true;
  bool innerConnected_ = false;
  int state_ = kStateOn;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
};
