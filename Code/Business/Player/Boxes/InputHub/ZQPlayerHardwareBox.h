#pragma once
// The input hub of a player window: the window controller hands it every mouse and wheel event
// of the window, one application-wide event filter brings it the key events, and it passes all
// of them on as ZQPlayerHardwareEvent to the boxes of its own window. Keys go out only while
// the window is the active one, as pressed and translated through the user's key-code map.
#include <memory>

#include <QObject>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/InputHub/ZQScrollPhaseSynthesizer.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerHardwareInterface.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"

class QKeyEvent;
class ZQPlayerHardwareBox;

// Sees every key event of the application for one hub; holds the hub weakly and passes
// everything through once the hub is gone.
class ZQPlayerHardwareKeyFilter : public QObject {
 public:
  explicit ZQPlayerHardwareKeyFilter(std::weak_ptr<ZQPlayerHardwareBox> box);

  // Qt offers one key press to the window, then to its focus widget, then to each parent that
  // ignores it: only the focus widget's delivery counts (the window's widget when none has focus).
  static bool isFirstWidgetDelivery(QObject* watched);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::weak_ptr<ZQPlayerHardwareBox> box_;
};

class ZQPlayerHardwareBox : public ZQPlayerBaseBox, public ZQPlayerHardwareInterface {
 public:
  ZQPlayerHardwareBox();
  ~ZQPlayerHardwareBox() override;
  std::string className() const override { return "ZQPlayerHardwareBox"; }

  // Registers the box as its window's ZQPlayerHardwareInterface.
  void init(const ZQPlayerBoxParameters& parameters) override;
  // Installs the key filter (once).
  void boxDidLoad() override;

  // ZQPlayerHardwareInterface
  void leftMouseDown(QMouseEvent& event) override;
  void leftMouseUp(QMouseEvent& event) override;
  void rightMouseDown(QMouseEvent& event) override;
  void rightMouseUp(QMouseEvent& event) override;
  void mouseEntered(QEvent& event) override;
  void mouseExited(QEvent& event) override;
  void mouseMoved(QMouseEvent& event) override;
  void mouseDragged(QMouseEvent& event) override;
  void scrollWheel(QWheelEvent& event) override;

  // What the key filter runs while this box's window is the active one.
  bool handleKeyDown(QKeyEvent& event);
  void handleKeyUp(QKeyEvent& event);
  // A wheel event with its phase (real or synthesised).
  void handleScroll(QWheelEvent& event);

  // Whether the window's controller says its window is the active one.
  bool isKeyWindow() const;
  // The pressed combination through the user's key-code map ("kUserKeyCodeMapDefaultKey").
  static ZQKeyCodeUtil::KeyCodes translate(const ZQKeyCodeUtil::KeyCodes& pressed);

  BeginDirection direction() const { return direction_; }
  // The installed key filter, none before boxDidLoad.
  QObject* keyFilter() const { return keyFilter_.get(); }
  // The clock that ends phase-less finger scrolling; tests drive it by hand.
  void setScrollEndTimer(std::unique_ptr<ZQScrollEndTimer> timer) { scrollPhases_.setTimer(std::move(timer)); }

 private:
  template <class F>
  void send(F&& message);

  BeginDirection direction_ = BeginDirection::none;
  ZQScrollPhaseSynthesizer scrollPhases_;
  std::unique_ptr<ZQPlayerHardwareKeyFilter> keyFilter_;
};
