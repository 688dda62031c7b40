#pragma once
// The right-side panel of one player window: hosts the content views in the window's topmost
// layer, shows at most one at a time sliding in from the right edge, keeps their widths, and runs
// the two edge buttons and the edge drag that resizes the panel. Owned by the container box.
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideLayouts.h"

class QMouseEvent;
class ZQButton;
class ZQPlayerBoxManager;
class ZQPlayerRightSideContentViewProtocol;
class ZQPlayerUIManager;

class ZQPlayerRightSideContainerManager : public std::enable_shared_from_this<ZQPlayerRightSideContainerManager> {
 public:
  ZQPlayerRightSideContainerManager() = default;
  ~ZQPlayerRightSideContainerManager();
  ZQPlayerRightSideContainerManager(const ZQPlayerRightSideContainerManager&) = delete;
  ZQPlayerRightSideContainerManager& operator=(const ZQPlayerRightSideContainerManager&) = delete;

  // Set by the box right after creation: the layers used and the window id of every bus lookup.
  std::weak_ptr<ZQPlayerUIManager> UIManager;
  std::weak_ptr<ZQPlayerBoxManager> boxManager;

  // The widget behind a content view; null for an adopter that is no widget.
  static QWidget* widgetOf(ZQPlayerRightSideContentViewProtocol* view);
  static ZQPlayerRightSideContentViewProtocol* contentOf(QWidget* widget);

  // Views by identifier; a view that ended meanwhile reads as absent.
  const std::map<std::string, QPointer<QWidget>>& contentViewMap() const { return contentViewMap_; }
  ZQPlayerRightSideContentViewProtocol* contentView(const std::string& identifier) const;
  // Enters the view under its identifier, replacing an entry with that identifier. A view that has
  // no Qt parent yet is the manager's to delete until it joins the window.
  void enterContentView(ZQPlayerRightSideContentViewProtocol* view);
  // The view shown or sliding in; null when the panel is empty.
  ZQPlayerRightSideContentViewProtocol* currentContentView() const;
  ZQPlayerRightSideConstraint* rightConstraint() const;
  bool isResizing() const { return isResizing_; }

  // Makes the view the one shown view (the current one slides out first).
  void show(ZQPlayerRightSideContentViewProtocol* view, bool animated);
  // Slides the view out when it is the current one; otherwise nothing at all.
  void hide(ZQPlayerRightSideContentViewProtocol* view, bool animated);
  // Width steps of show, on the current view.
  void restoreSavedWidth();
  void clampAndStoreWidth();

  // Edge buttons, made on first use.
  ZQButton* entranceButton();
  ZQButton* downloadButton();
  // Puts both buttons into the topmost layer at rest and hands them to the wake-up boxes.
  void setup();
  void updateEntranceButtons(bool showing);
  void updateButtonsLayout(bool showing);
  void entranceButtonAction();
  void downloadButtonAction();
  void onDownloadListChangeWithIsEmpty(bool isEmpty);

  // The window's left-button events: close on a click outside, resize by the left edge. The
  // event's window is the top-level window under the pointer where the platform tells, else the
  // panel's own (the window controller hands over only its own window's events).
  void mouseDown(const QMouseEvent& event);
  void mouseDown(const QMouseEvent& event, QWidget* eventWindow);
  void mouseDragged(const QMouseEvent& event);
  void mouseUp(const QMouseEvent& event);
  void hideOnClickOutside(const QMouseEvent& event);
  void hideOnClickOutside(const QMouseEvent& event, QWidget* eventWindow);
  QWidget* eventWindowOf(const QMouseEvent& event) const;

 private:
  std::optional<std::string> windowId() const;
  QWidget* flipLayer() const;
  void finishShow(const QPointer<QWidget>& widget);
  void finishHide(const QPointer<QWidget>& widget);
  void scheduleDisablePauseBySingleClick(bool disable);
  void setWindowsMovableByDragging(bool movable);
  void buttonAction(const std::string& identifier);
  ZQButton* makeButton(void (ZQPlayerRightSideContainerManager::*action)());

  std::map<std::string, QPointer<QWidget>> contentViewMap_;
  QPointer<QWidget> currentContentView_;
  QPointer<ZQPlayerRightSideConstraint> rightConstraint_;
  bool isResizing_ = false;
  QPointer<ZQButton> entranceButton_;
  QPointer<ZQButton> downloadButton_;
  // Widgets handed over without a parent; deleted at the end unless a parent took them.
  std::vector<QPointer<QWidget>> adopted_;
};
