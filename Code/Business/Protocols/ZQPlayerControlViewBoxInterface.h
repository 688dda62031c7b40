#pragma once
// The control-bar box of one player window, under "ZQPlayerControlViewBoxInterface/<window id>".
#include <optional>

#include <QSizeF>

class QWidget;
class ZQPlayerControlView;

class ZQPlayerControlViewBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerControlViewBoxInterface";
  virtual ~ZQPlayerControlViewBoxInterface() = default;

  // The bar now shown; replaced at every rebuild.
  virtual ZQPlayerControlView* controlView() { return nullptr; }
  // Kept (weakly) for the layout that follows onControlViewDidLoad; a view handed in at any
  // other time waits for a layout that the next rebuild throws away. No priority counts as 0.
  virtual void addToolView(QWidget* view, std::optional<int> priority, QSizeF size = QSizeF(24, 24)) {}

  // While true a single click on the video does not toggle pause (a side panel is open).
  virtual bool disablePauseBySingleClick() const = 0;
  virtual void setDisablePauseBySingleClick(bool disable) = 0;
};
