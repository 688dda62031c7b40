#pragma once
// A view that appears in the right-side panel of a player window (playlist, torrent task list,
// media settings). Only widgets adopt it; the panel refuses any other adopter.
#include <string>

class QWidget;

class ZQPlayerRightSideContentViewProtocol {
 public:
  virtual ~ZQPlayerRightSideContentViewProtocol() = default;

  // The key of the view in the panel and the middle of its width key.
  virtual std::string viewIdentifier() const = 0;
  // True once the view has finished appearing, false once it has finished leaving.
  virtual bool isShowing() const = 0;
  virtual void setIsShowing(bool showing) = 0;
  // The left edge can be dragged, and the stored width is restored on show.
  virtual bool isResizable() const = 0;
  // The panel's width while this view is shown (a getter may measure and keep a first value).
  virtual double viewWidth() = 0;
  virtual void setViewWidth(double width) = 0;
  // The smallest width an edge drag can produce.
  virtual double minViewWidth() const = 0;
  virtual void setMinViewWidth(double width) = 0;
  // The edge buttons change image and follow the view's left edge while it is shown.
  virtual bool associateWithContainerEntrance() const = 0;
  virtual void contentViewDidShow() = 0;
  virtual void contentViewDidHide() = 0;
};
