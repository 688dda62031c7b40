#pragma once
// One row of the renderer list: the renderer's name, drawn blue when selected, and a "connected"
// line while the window casts to it. A click selects the row, a double click connects to it.
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Corvex/AppleDLNAPlayer.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

// What a row tells the list view.
class ZQPlayerDLNAProjectionTabRowViewEvent {
 public:
  virtual ~ZQPlayerDLNAProjectionTabRowViewEvent() = default;
  virtual void onTabRowClick(const std::optional<std::string>& uuid) = 0;
  virtual void onTabRowDoubleClick(const std::optional<std::string>& uuid) = 0;
};

class ZQPlayerDLNAProjectionCellView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 25;

  explicit ZQPlayerDLNAProjectionCellView(QWidget* parent = nullptr);

  void update(const Corvex::DMRInfo& info, bool isSelected, bool isConnected);
  // The mouse-up of a click: a count of 1 clicks, 2 double-clicks, anything else nothing.
  void onMouseUpWith(int clickCount);
  void onButtonClick();
  void onDoubleClick();

  ZQLabel* name() const { return name_; }
  ZQLabel* status() const { return status_; }
  bool isSelectedLook() const { return selected_; }

  ZQPlayerDLNAProjectionTabRowViewEvent* event = nullptr;  // the list view, which owns the row
  std::optional<std::string> uuid;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void setupUI();

  QPointer<ZQLabel> name_;
  QPointer<ZQLabel> status_;
  bool selected_ = false;
};
